#!/usr/bin/env python3
"""A player's second start on a slow link: the client against Debian's
`chromium`, alternating in one run. A measuring program, not a test.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/slow_link_bench.py build/default [--rounds 5]

The demo platform is served as in startup_bench.py (same handler, same
server-side arrival times, Chromium given the program folder's emulator files
and the client's configuration by the Flash pages), with two differences:

  - the Flash game page's movie is the demo's movie with a DefineBinaryData
    tag of incompressible padding after its FileAttributes (what it draws and
    does is the same; the padding is in its first frame, as a game's assets
    are), --movie-mib in all (7 MiB), answered with `Cache-Control: max-age`,
    `ETag` and `Last-Modified`, and 304 to a matching `If-None-Match` or
    `If-Modified-Since`;
  - everything the main site sends goes through one link of --rate MiB/s
    (1 MiB/s), shared by all its connections, except the emulator's own files
    for Chromium (they stand in for the client's program folder, which no
    network is involved in).

Each round, for each program (the order reverses every round), twice: a
first start with a fresh data folder, which loads the access page, follows
its Flash game link and waits for the movie's first frame, then, with the
data folder kept, a second start that does the same. The two first starts
end differently, 3 s after their first frame (time to write a cache):

  quit   as a player quits: the program's windows closed through the window
         manager (Alt+F4; the bench runs openbox), the game's window first;
  kill   SIGTERM to the program's process group, as at a logout or a system
         shutdown (and as startup_bench.py ends its runs).

Each start times, from the process start, the game page's request and the
movie's first frame (the movie reports it), and counts the movie's requests
at the server: full answers, 304s, and the movie's bytes sent (with the
request headers that decide it: If-None-Match, If-Modified-Since,
Cache-Control). Second starts are ended with SIGTERM.

The demo's ports are fixed: on a machine where other runs use them, run the
bench in a network namespace of its own, loopback up:

    unshare -n sh -c 'ip link set lo up && xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/slow_link_bench.py build/default'

--keep leaves the scratch folder (data folders: the client's `cef_temp/`
with its `cef.log`, Chromium's profile) for a look afterwards.
"""
import argparse
import email.utils
import hashlib
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import startup_bench as bench  # noqa: E402  (puts demo/ and bench/ on the path)
from startup_bench import MAIN, RUNTIME_PATH, demo, stop, wait_event  # noqa: E402
from flash import make_movies, swf  # noqa: E402

MOVIE_PATH = "/static/flash/kestrune.swf"
DEFINE_BINARY_DATA = 87
PADDING_ID = 200  # a character id the demo's movie does not use
GAME_STEPS = "enter-flash-game"
GAME_TITLE = "Kestrune Flash"  # in the game window's title, and in Chromium's tab's
ENDS = ("quit", "kill")


def padded_movie(total_bytes):
    """The demo's game movie, zlib-compressed as it is, with a DefineBinaryData
    tag of random (incompressible) bytes right after its FileAttributes, so
    that the file is about `total_bytes` long."""
    original = make_movies.kestrune_movie()
    assert original[:3] == b"CWS"
    body = zlib.decompress(original[8:])
    # The frame size RECT (5 bits of field width, four fields), the frame
    # rate and count, then the tags; FileAttributes comes first, 6 bytes.
    nbits = body[0] >> 3
    header = (5 + 4 * nbits + 7) // 8 + 4
    attributes = swf.file_attributes()
    assert body[header:header + len(attributes)] == attributes
    split = header + len(attributes)
    size = max(0, total_bytes - len(original))
    padding = random.Random(1).randbytes(size)
    tag = swf.tag(DEFINE_BINARY_DATA, struct.pack("<HI", PADDING_ID, 0) + padding)
    body = body[:split] + tag + body[split:]
    return b"CWS" + original[3:4] + struct.pack("<I", 8 + len(body)) + zlib.compress(body, 9)


class Link:
    """One link of a fixed rate that every paced write shares: each chunk
    takes the next free slot of the link's time."""

    def __init__(self, bytes_per_second):
        self.rate = bytes_per_second
        self.lock = threading.Lock()
        self.free = 0.0

    def send(self, raw, data, chunk=16 * 1024):
        for i in range(0, len(data), chunk):
            piece = data[i:i + chunk]
            with self.lock:
                now = time.monotonic()
                start = max(now, self.free)
                self.free = start + len(piece) / self.rate
                due = self.free
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            raw.write(piece)


class PacedWriter:
    """The handler's socket writer, through the link while its handler is paced."""

    def __init__(self, raw, handler):
        self.raw, self.handler = raw, handler

    def write(self, data):
        if self.handler.paced:
            LINK.send(self.raw, bytes(data))
        else:
            self.raw.write(data)
        return len(data)

    def flush(self):
        self.raw.flush()

    def __getattr__(self, name):
        return getattr(self.raw, name)


LINK = Link(1024 * 1024)


class MovieLog:
    """The movie's requests: one dict each, updated as its answer goes out."""

    def __init__(self):
        self.lock = threading.Lock()
        self.items = []

    def add(self, **entry):
        with self.lock:
            self.items.append(entry)
        return entry

    def since(self, t):
        with self.lock:
            return [dict(e) for e in self.items if e["t"] >= t]


MOVIES = MovieLog()


class Handler(bench.Handler):
    """startup_bench's handler on a slow link, with a large cacheable movie."""
    movie = b""
    etag = ""
    last_modified = ""
    max_age = 86400
    paced = False

    def setup(self):
        super().setup()
        self.wfile = PacedWriter(self.wfile, self)

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        port = self.server.server_address[1]
        self.paced = port == MAIN and not path.startswith(RUNTIME_PATH)
        if port == MAIN and path == MOVIE_PATH:
            self.record()
            return self.send_movie()
        return super().do_GET()

    def send_movie(self):
        entry = MOVIES.add(t=time.monotonic(), status=0, sent=0, done=False,
                           agent=self.headers.get("User-Agent", ""),
                           if_none_match=self.headers.get("If-None-Match", ""),
                           if_modified_since=self.headers.get("If-Modified-Since", ""),
                           cache_control=self.headers.get("Cache-Control", ""),
                           range=self.headers.get("Range", ""))
        cache_headers = [("Cache-Control", "max-age=%d" % self.max_age), ("ETag", self.etag),
                         ("Last-Modified", self.last_modified)]
        try:
            if self.not_modified():
                entry["status"] = 304
                self.send_response(304)
                for name, value in cache_headers:
                    self.send_header(name, value)
                self.end_headers()
                entry["done"] = True
                return
            entry["status"] = 200
            self.send_response(200)
            self.send_header("Content-Type", demo.flash_pages.SWF_TYPE)
            self.send_header("Content-Length", str(len(self.movie)))
            for name, value in cache_headers:
                self.send_header(name, value)
            self.end_headers()
            step = 64 * 1024
            for i in range(0, len(self.movie), step):
                piece = self.movie[i:i + step]
                self.wfile.write(piece)
                entry["sent"] += len(piece)
            entry["done"] = True
        except (BrokenPipeError, ConnectionResetError):
            pass  # the program stopped at the end of its start

    def not_modified(self):
        tags = self.headers.get("If-None-Match")
        if tags is not None:
            return tags.strip() == "*" or self.etag in [t.strip().removeprefix("W/") for t in tags.split(",")]
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return email.utils.parsedate_to_datetime(since) >= email.utils.parsedate_to_datetime(
                    self.last_modified)
            except (TypeError, ValueError):
                return False
        return False


# The programs, each with a fresh data folder on a first start and the data
# kept on a second.
class Client(bench.Client):
    def data_folder(self):
        return os.path.join(self.program, "cef_temp")


class Chromium(bench.Chromium):
    def data_folder(self):
        return self.data


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def quit_as_player(process, timeout=30):
    """Closes the program's windows through the window manager (Alt+F4), the
    game's window first, as a player quits; True when the process then ended
    by itself."""
    end = time.monotonic() + timeout
    while process.poll() is None and time.monotonic() < end:
        windows = [(xdotool("getwindowname", w), w)
                   for w in xdotool("search", "--onlyvisible", "--pid", str(process.pid), "--name", ".").split()]
        windows.sort(key=lambda item: GAME_TITLE not in item[0])
        if windows:
            xdotool("windowactivate", "--sync", windows[0][1])
            xdotool("key", "--clearmodifiers", "alt+F4")
        for _ in range(30):
            if process.poll() is not None:
                break
            time.sleep(0.1)
    return process.poll() == 0


def run_start(program, keep, end="kill"):
    """One start: process start to the movie's first frame; then, after 3 s,
    the program quits as a player quits it ("quit") or is killed ("kill":
    SIGTERM to its process group, as at a logout)."""
    started = time.monotonic()
    process = program.start("bench&autoplay=" + GAME_STEPS, keep=keep)
    row = {}
    try:
        loaded = wait_event(started, MAIN, "/report?layout=", process)
        game = wait_event(loaded, MAIN, "/game/flash/", process)
        frame = wait_event(game, MAIN, "/report?flash=ready", process)
        time.sleep(3)
        if end == "quit":
            row["quit by itself"] = int(quit_as_player(process))
    finally:
        stop(process)
    time.sleep(0.3)  # an answer cut off by the stop has counted its last bytes
    requests = MOVIES.since(started)
    movie_at = [e["t"] - started for e in requests]
    row.update({"game requested": game - started, "first frame": frame - started, "game to frame": frame - game,
                "movie requests": len(requests), "full answers": sum(e["status"] == 200 for e in requests),
                "304s": sum(e["status"] == 304 for e in requests),
                "movie MiB sent": sum(e["sent"] for e in requests) / 2 ** 20})
    if movie_at:
        row["movie requested"] = min(movie_at)
    return row, requests


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", help="e.g. build/default")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    parser.add_argument("--movie-mib", type=float, default=7)
    parser.add_argument("--rate", type=float, default=1, help="the link's MiB/s")
    parser.add_argument("--max-age", type=int, default=86400, help="the movie's Cache-Control max-age, seconds")
    parser.add_argument("--keep", action="store_true", help="leave the scratch folder and print where it is")
    args = parser.parse_args()
    if not args.chromium:
        sys.exit("chromium is not installed (apt-get install chromium)")
    build = os.path.abspath(args.build_dir)
    out_dir = os.path.join(build, "out")

    movie = padded_movie(int(args.movie_mib * 2 ** 20))
    Handler.flash_dir = os.path.join(out_dir, "cef", "PepperFlash")
    Handler.movie = movie
    Handler.etag = '"%s"' % hashlib.sha1(movie).hexdigest()[:20]
    Handler.last_modified = email.utils.formatdate(time.time() - 3600, usegmt=True)
    Handler.max_age = args.max_age
    LINK.rate = args.rate * 2 ** 20
    print("movie %.2f MiB, link %.2f MiB/s, Cache-Control max-age=%d, ETag %s" % (
        len(movie) / 2 ** 20, args.rate, args.max_age, Handler.etag), flush=True)

    servers = [demo.Server((demo.HOST, port), Handler) for port in (demo.MAIN_PORT, demo.GAME_PORT, demo.PAY_PORT)]
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    bench.game_socket_server.serve(quiet=True)
    demo.flash_pages.movies()

    # A window manager, which closes a window as a player does (Alt+F4).
    window_manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      start_new_session=True)
    scratch = tempfile.mkdtemp(prefix="kestrune-slow-link-bench-")
    try:
        programs = [Client(out_dir, scratch), Chromium(args.chromium, scratch)]
        results = {(p.name, start): [] for p in programs
                   for start in ["first"] + ["second after " + end for end in ENDS]}
        for n in range(args.rounds):
            for program in (programs if n % 2 == 0 else list(reversed(programs))):
                Handler.give_emulator = program.name == "chromium"
                for end in (ENDS if n % 2 == 0 else tuple(reversed(ENDS))):
                    for start, keep in (("first", False), ("second after " + end, True)):
                        try:
                            row, requests = run_start(program, keep, end if not keep else "kill")
                        except RuntimeError as error:
                            print("round %d, %s %s start: %s" % (n + 1, program.name, start, error), flush=True)
                            break
                        results[(program.name, start)].append(row)
                        print("round %d, %-8s %-17s %s" % (n + 1, program.name, start + ("" if keep else ", " + end),
                                                            "  ".join("%s %s" % (k, ("%.2f" % v) if isinstance(
                                                                v, float) else v) for k, v in row.items())),
                              flush=True)
                        for e in requests:
                            print("    movie request: %s, %.2f MiB sent%s; If-None-Match %r, If-Modified-Since "
                                  "%r, Cache-Control %r, Range %r; %s" % (
                                      e["status"] or "unanswered", e["sent"] / 2 ** 20,
                                      "" if e["done"] else " (cut)", e["if_none_match"], e["if_modified_since"],
                                      e["cache_control"], e["range"], e["agent"]), flush=True)
        report(results, programs)
        if args.keep:
            print("\ndata folders: " + ", ".join(p.data_folder() for p in programs))
    finally:
        stop(window_manager)
        for s in servers:
            s.shutdown()
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


def median(rows, key):
    values = [row[key] for row in rows if key in row]
    return statistics.median(values) if values else float("nan")


def report(results, programs):
    print("\nMedians (runs: %s)" % ", ".join("%s %s %d" % (name, start, len(rows))
                                              for (name, start), rows in results.items()))
    print("| | Start | Game page requested | First frame | Game page to first frame | Movie requests "
          "(full / 304) | Movie sent |\n|---|---|---|---|---|---|---|")
    for p in programs:
        for start in ["first"] + ["second after " + end for end in ENDS]:
            rows = results[(p.name, start)]
            if rows:
                print("| %s | %s | %.2f s | %.2f s | %.2f s | %g (%g / %g) | %.2f MiB |" % (
                    p.name, start, median(rows, "game requested"), median(rows, "first frame"),
                    median(rows, "game to frame"), median(rows, "movie requests"), median(rows, "full answers"),
                    median(rows, "304s"), median(rows, "movie MiB sent")))
    for end in ENDS:
        ours, peer = results[("client", "second after " + end)], results[("chromium", "second after " + end)]
        if ours and peer:
            print("\nSecond start after a %s, first frame: client %.2f s, Chromium %.2f s (%.2f×); movie sent "
                  "again: client %.2f MiB, Chromium %.2f MiB (medians)" % (
                      end, median(ours, "first frame"), median(peer, "first frame"),
                      median(ours, "first frame") / median(peer, "first frame"),
                      median(ours, "movie MiB sent"), median(peer, "movie MiB sent")))
    for p in programs:
        quits = [row["quit by itself"] for row in results[(p.name, "first")] if "quit by itself" in row]
        if quits:
            print("%s ended by itself after Alt+F4 in %d of %d quits" % (p.name, sum(quits), len(quits)))


if __name__ == "__main__":
    main()
