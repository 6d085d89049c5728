#!/usr/bin/env python3
"""Start-up and memory of the client against its peers on the demo platform,
alternating in one run. A measuring program, not a test.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/startup_bench.py build/default [--rounds 5] [--soak 30]

Each run starts a process cold (fresh data folder) and times, from the
process start, what the demo server receives (server-side arrival times):

  access   the client, and a bare WebKitGTK view (bench/startup/bare_view),
           load the platform's access page; the page's load event reports
           itself. Memory: PSS of all the processes 0.5 s and 3 s after it.
  game     the client, and Debian's `chromium` (needs `apt-get install
           chromium`; left out when missing), load the access page, which
           follows its Flash game link 0.3 s after its load event: in the
           client the game window opens, in Chromium the tab navigates. The
           movie reports its first frame. Memory: PSS 2 s after it.
  warm     the client only: the access page stays about 3.5 s before it
           follows the link (as a player spends there); time from the game
           page's request to the movie's first frame.

Chromium gets the same emulator files (the program folder's PepperFlash) and
configuration as the client, served by the demo site itself on its Flash
pages ("<script>" tags in the head), as a site that hosts the emulator gives
it to a browser. Its movie cannot reach the game's socket server (there is no
relay), which the first frame does not wait for.

Each game run also gives the time from the page following its link to the
game page's request ("click to game": the game window, its browser and its
web process in the client).

--only RUNS makes only the named runs ("client game", "baseline warm", ...).

--baseline BUILD_DIR adds another build of the client (e.g. the commit
before a change) to the access, game and warm runs, alternating with the
others, to show what the change gave.

--soak MINUTES then plays the demo's Flash game for that long in the client
and in Chromium, one after the other, sampling PSS every 10 s, and prints the
highest figure and the low points of each sixth of the session.
--cores 2,4,8,15 instead starts the client and Chromium on that many
processors (taskset), cold (fresh data folder and profile) and warm (the
data folder and profile of the cold start just before), and prints one
table with where the game page's time goes (the emulator's loader,
WebAssembly fetched, instantiated, the first frame; the pages report it).

--soak-detail FILE adds each minute's memory by process and mapping.
"""
import argparse
import json
import mimetypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_DIR, "demo"))
sys.path.insert(0, os.path.dirname(HERE))

import server as demo  # noqa: E402
import game_socket_server  # noqa: E402
from process_tree import cpu_seconds, descendants, pss_by_mapping, pss_mib  # noqa: E402

ACCESS_ADDRESS = demo.main_url("/game/s/wdAccess/?name=vopa")
RUNTIME_PATH = "/bench-flash-runtime/"
# The client's emulator configuration (FlashRuntime::ConfigScript), with the
# demo site's folder of the same files and no socket relay.
CHROMIUM_CONFIG = {
    "publicPath": RUNTIME_PATH, "polyfills": True, "autoplay": "on", "unmuteOverlay": "hidden",
    "splashScreen": False, "preloader": False, "warnOnUnsupportedContent": False, "showSwfDownload": False,
    "contextMenu": "rightClickOnly", "openUrlMode": "allow", "allowNetworking": "all",
    "preferredRenderer": "canvas", "logLevel": "error", "socketProxy": [],
}
# Injected into every program's Flash pages: when the movie calls the page
# from its first frame, the page reports (ms from its navigation start) when
# the emulator's script and WebAssembly arrived and when the WebAssembly was
# compiled and instantiated, before the page's own handler runs.
TIMING_SCRIPT = """<script>(function () {
  const times = {};
  const wrap = (name) => {
    const original = WebAssembly[name];
    if (!original) return;
    WebAssembly[name] = function () {
      times[name + '_start'] = times[name + '_start'] || performance.now();
      return original.apply(this, arguments).then((r) => { times[name + '_end'] = performance.now(); return r; });
    };
  };
  ['compileStreaming', 'instantiateStreaming', 'compile', 'instantiate'].forEach(wrap);
  const fetch = window.fetch;
  window.fetch = function (resource) {
    const url = String(resource && resource.url || resource);
    if (!times.movie_request && url.indexOf('/static/flash/') >= 0) times.movie_request = performance.now();
    return fetch.apply(this, arguments);
  };
  const send = () => {
    times.ready = performance.now();
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.split('?')[0].split('/').pop();
      const kind = name === 'ruffle.js' ? 'loader' : name.endsWith('.wasm') ? 'wasm' : name.startsWith('core.ruffle') ? 'core' : '';
      if (kind && !((kind + '_end') in times)) { times[kind + '_start'] = e.startTime; times[kind + '_end'] = e.responseEnd; }
    }
    fetch('/report?bench=times&' + Object.keys(times).map((k) => k + '=' + times[k].toFixed(1)).join('&')).catch(() => {});
  };
  let handler;
  Object.defineProperty(window, 'kestruneFlashReady', {configurable: true,
    get() { return handler; },
    set(f) { handler = function () { if (!times.ready) send(); return f.apply(this, arguments); }; }});
})();</script>"""
WARM_STEPS = ",".join(["kefu"] * 8)  # refused links: the page stays, 0.4 s each


class Events:
    """Requests the demo server received: (monotonic time, port, path)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.items = []

    def add(self, port, path):
        with self.lock:
            self.items.append((time.monotonic(), port, path))

    def first(self, since, port, prefix):
        found = self.first_path(since, port, prefix)
        return found[0] if found else None

    def first_path(self, since, port, prefix):
        """(time, path) of the first such request since |since|, or None."""
        with self.lock:
            for t, p, path in self.items:
                if t >= since and p == port and path.startswith(prefix):
                    return t, path
        return None


EVENTS = Events()


class Handler(demo.Handler):
    """The demo's handler, timing every request; for Chromium runs it also
    hands the emulator to the Flash pages and serves its files."""
    quiet = True
    flash_dir = None
    give_emulator = False

    def record(self):
        EVENTS.add(self.server.server_address[1], self.path)

    def send_text(self, text, ctype="text/html; charset=utf-8", status=200, cookie=None):
        if isinstance(text, str) and demo.flash_pages.SWF_TYPE in text:
            tags = TIMING_SCRIPT
            if self.give_emulator:
                tags += ("<script>window.RufflePlayer = {config: %s};</script><script src='%sruffle.js'></script>"
                         % (json.dumps(CHROMIUM_CONFIG), RUNTIME_PATH))
            text = text.replace("<head>", "<head>" + tags, 1)
        try:
            super().send_text(text, ctype, status, cookie)
        except (BrokenPipeError, ConnectionResetError):
            pass  # a program stopped at the end of its run

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/static/"):
            self.record()  # the demo logs no static files; the movie is one
        if not path.startswith(RUNTIME_PATH):
            return super().do_GET()
        name = os.path.basename(path)
        file = os.path.join(self.flash_dir, name)
        if not name or not os.path.isfile(file):
            return super().send_text("no such file", "text/plain", 404)
        with open(file, "rb") as f:
            data = f.read()
        ctype = "application/wasm" if name.endswith(".wasm") else mimetypes.guess_type(name)[0] or "text/plain"
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "max-age=31536000, immutable")
        self.end_headers()
        self.wfile.write(data)


# Processes.
CORES = 0  # the programs run on the first CORES processors; 0: on all


def command(argv):
    """|argv|, on the first CORES processors when a core count is set."""
    return (["taskset", "-c", "0-%d" % (CORES - 1)] if CORES else []) + argv


def stop(process):
    """Ends the run's process group (the process was started in a session of
    its own, so the group is exactly what it started)."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        except ProcessLookupError:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)  # stragglers of the group
    except ProcessLookupError:
        pass


def wait_event(since, port, prefix, process, timeout=120):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        t = EVENTS.first(since, port, prefix)
        if t is not None:
            return t
        if process.poll() is not None:
            raise RuntimeError("the process ended (%d) before %s" % (process.returncode, prefix))
        time.sleep(0.002)
    raise RuntimeError("no %s within %d s" % (prefix, timeout))


# The three programs.
class Client:
    def __init__(self, out_dir, scratch, folder="client", env=None):
        self.name, self.env = folder, env or {}
        self.program = os.path.join(scratch, folder)
        os.makedirs(self.program)
        shutil.copy2(os.path.join(out_dir, "kestrune"), self.program)
        for part in ("cef", "resources"):
            shutil.copytree(os.path.join(out_dir, part), os.path.join(self.program, part))
        self.home = os.path.join(scratch, folder + "-home")

    def start(self, uid, keep=False):
        """A fresh data folder and home, or with |keep| those of the last start."""
        if not keep:
            shutil.rmtree(os.path.join(self.program, "cef_temp"), ignore_errors=True)
            shutil.rmtree(self.home, ignore_errors=True)
            os.makedirs(os.path.join(self.home, ".config"))
            with open(os.path.join(self.program, "config.ini"), "w", encoding="utf-8") as f:
                f.write("[vopa]\nuid=%s\nfilename=demo\n" % uid)
        env = dict(os.environ, **self.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        return subprocess.Popen(command([os.path.join(self.program, "kestrune")]), env=env, cwd=self.program,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


class BareView:
    name = "bare view"

    def __init__(self, program, scratch):
        self.program, self.data = program, os.path.join(scratch, "bare-data")

    def start(self, uid, keep=False):
        """A fresh profile, or with |keep| the one of the last start."""
        if not keep:
            shutil.rmtree(self.data, ignore_errors=True)
        address = ACCESS_ADDRESS + "&uid=" + uid + "&suid=demo"
        return subprocess.Popen(command([self.program, address, self.data, "786", "500"]), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)


class Chromium:
    name = "chromium"

    def __init__(self, program, scratch):
        self.program, self.data = program, os.path.join(scratch, "chromium-data")

    def start(self, uid, keep=False):
        """A fresh profile, or with |keep| the one of the last start."""
        if not keep:
            shutil.rmtree(self.data, ignore_errors=True)
        address = ACCESS_ADDRESS + "&uid=" + uid + "&suid=demo"
        flags = ["--user-data-dir=" + self.data, "--no-first-run", "--no-default-browser-check",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--password-store=basic", "--autoplay-policy=no-user-gesture-required", "--window-size=1280,800"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        return subprocess.Popen(command([self.program] + flags + [address]), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)


MAIN = demo.MAIN_PORT


def run_access(program):
    started = time.monotonic()
    process = program.start("bench")
    try:
        requested = wait_event(started, MAIN, "/game/s/wdAccess/", process)
        loaded = wait_event(started, MAIN, "/report?layout=", process)
        time.sleep(0.5)
        memory = pss_mib(descendants(process.pid))
        # A player who stays on the access page: what the client prepared
        # meanwhile (the spare view for the game window) is in by now.
        time.sleep(2.5)
        return {"access requested": requested - started, "access load": loaded - started,
                "memory": memory, "memory at 3 s": pss_mib(descendants(process.pid))}
    finally:
        stop(process)


def page_times(since, process):
    """What the game page reported of the emulator's start (see
    TIMING_SCRIPT), in seconds from the page's navigation start."""
    wait_event(since, MAIN, "/report?bench=times", process, timeout=10)
    query = urllib.parse.urlsplit(EVENTS.first_path(since, MAIN, "/report?bench=times")[1]).query
    return {"page " + k: float(v) / 1000 for k, v in urllib.parse.parse_qsl(query) if k != "bench"}


def run_game(program, steps="enter-flash-game", keep=False):
    """The access page, its Flash game link, the movie's first frame; with
    |keep| on the data folder of the program's last start."""
    started = time.monotonic()
    process = program.start("bench&autoplay=" + steps, keep)
    try:
        access = wait_event(started, MAIN, "/game/s/wdAccess/", process)
        loaded = wait_event(started, MAIN, "/report?layout=", process)
        # Each after the one before, so that a late request of an earlier
        # run counts for nothing.
        game = wait_event(loaded, MAIN, "/game/flash/", process)
        # The page reports the step just before it follows the link.
        click = wait_event(loaded, MAIN, "/report?step=enter-flash-game", process)
        movie = wait_event(game, MAIN, "/static/flash/", process)
        frame = wait_event(movie, MAIN, "/report?flash=ready", process)
        times = page_times(game, process)
        time.sleep(2)
        return dict({"access requested": access - started, "access load": loaded - started,
                     "game requested": game - started, "click to game": game - click,
                     "movie fetched": movie - started, "first frame": frame - started, "game to frame": frame - game,
                     "memory": pss_mib(descendants(process.pid))}, **times)
    finally:
        stop(process)


def mappings(pids):
    """Each process's name and its memory by mapping, the largest first."""
    found = []
    for pid in pids:
        try:
            with open("/proc/%d/comm" % pid) as f:
                name = f.read().strip()
        except OSError:
            continue
        kinds = pss_by_mapping(pid)
        top = sorted(kinds.items(), key=lambda item: -item[1])[:12]
        found.append({"pid": pid, "name": name, "pss": round(sum(kinds.values()), 1),
                      "mappings": {k: round(v, 1) for k, v in top}})
    return sorted(found, key=lambda p: -p["pss"])


def soak(program, minutes, detail=None):
    """PSS every 10 s and CPU over |minutes| of the Flash game; with |detail|
    a file, each minute's memory by process and mapping as JSON lines."""
    started = time.monotonic()
    process = program.start("bench&autoplay=enter-flash-game")
    samples = []
    try:
        wait_event(started, MAIN, "/report?flash=ready", process)
        begin, cpu = time.monotonic(), cpu_seconds(descendants(process.pid))
        end = begin + minutes * 60
        while time.monotonic() < end:
            time.sleep(10)
            samples.append(pss_mib(descendants(process.pid)))
            if detail and len(samples) % 6 == 0:
                with open(detail, "a") as f:
                    f.write(json.dumps({"program": program.name, "minute": len(samples) // 6,
                                        "total": round(samples[-1], 1),
                                        "processes": mappings(descendants(process.pid))}) + "\n")
        cpu = (cpu_seconds(descendants(process.pid)) - cpu) / (time.monotonic() - begin)
    finally:
        stop(process)
    return samples, cpu


PAGE_STEPS = ("page loader_end", "page instantiateStreaming_end", "page movie_request", "page ready")


def run_cores(counts, rounds, programs):
    """Cold and warm starts of each program on each core count, alternating;
    prints one table."""
    global CORES
    rows = {}
    for cores in counts:
        CORES = cores
        for n in range(rounds):
            for program in (programs if n % 2 == 0 else list(reversed(programs))):
                Handler.give_emulator = program.name == "chromium"
                for case, keep in (("cold", False), ("warm", True)):
                    try:
                        row = run_game(program, keep=keep)
                    except RuntimeError as error:
                        print("%d cores, round %d, %s %s: %s" % (cores, n + 1, program.name, case, error), flush=True)
                        continue
                    rows.setdefault((cores, case, program.name), []).append(row)
                    print("%d cores, round %d, %-8s %s  %s" % (cores, n + 1, program.name, case, "  ".join(
                        "%s %.2f" % (k, v) for k, v in row.items())), flush=True)
    CORES = 0
    names = [program.name for program in programs]
    print("\nMedians of %d rounds; first frame from the process start, then the game page's steps from its "
          "navigation start (emulator's loader, WebAssembly instantiated, movie asked for, first frame), seconds" % rounds)
    print("| cores | case | program | game requested | first frame | ratio | loader | instantiated | movie asked "
          "| page's first frame |\n|---|---|---|---|---|---|---|---|---|---|")
    for cores in counts:
        for case in ("cold", "warm"):
            peer = median(rows.get((cores, case, names[-1]), []), "first frame")
            for name in names:
                r = rows.get((cores, case, name), [])
                ratio = median(r, "first frame") / peer if name != names[-1] and peer == peer else float("nan")
                print("| %d | %s | %s | %.2f | %.2f | %s | %s |" % (
                    cores, case, name, median(r, "game requested"), median(r, "first frame"),
                    "%.2f×" % ratio if ratio == ratio else "", " | ".join("%.2f" % median(r, k) for k in PAGE_STEPS)))


def median(rows, key):
    values = [row[key] for row in rows if key in row]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", help="e.g. build/default")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    parser.add_argument("--baseline", help="another client build folder to run beside this one")
    parser.add_argument("--soak", type=float, default=0, help="minutes of the Flash game per program")
    parser.add_argument("--only", help="comma-separated runs to make, e.g. 'client game,baseline game'")
    parser.add_argument("--soak-programs", default="client,chromium",
                        help="which programs soak, e.g. \"chromium\" in one run beside a \"client\" one")
    parser.add_argument("--cores", help="core counts, e.g. 2,4,8,15: cold and warm starts of the client and "
                        "Chromium on each (taskset), instead of the other runs")
    parser.add_argument("--variant", action="append", default=[],
                        help="NAME:VAR=VALUE,...: the client once more with these variables (e.g. JavaScriptCore's)")
    parser.add_argument("--programs", default="client,chromium", help="with --cores: which programs start")
    parser.add_argument("--soak-detail", help="a file for each minute's memory by process and mapping (JSON lines)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    out_dir = os.path.join(build, "out")
    Handler.flash_dir = os.path.join(out_dir, "cef", "PepperFlash")
    servers = [demo.Server((demo.HOST, port), Handler) for port in (demo.MAIN_PORT, demo.GAME_PORT, demo.PAY_PORT)]
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    game_socket_server.serve(quiet=True)
    demo.flash_pages.movies()  # made before the first run, not during it

    scratch = tempfile.mkdtemp(prefix="kestrune-startup-bench-")
    try:
        client = Client(out_dir, scratch)
        bare = BareView(os.path.join(build, "bench", "startup", "bare_view"), scratch)
        chromium = Chromium(args.chromium, scratch) if args.chromium else None
        if not chromium:
            print("chromium is not installed (apt-get install chromium): the game rows have no peer")
        results = {key: [] for key in ("client access", "bare access", "client game", "chromium game",
                                       "client warm", "baseline access", "baseline game", "baseline warm")}
        plan = [("client access", lambda: run_access(client)), ("bare access", lambda: run_access(bare)),
                ("client game", lambda: run_game(client))]
        if chromium:
            plan.append(("chromium game", lambda: run_game(chromium)))
        plan.append(("client warm", lambda: run_game(client, WARM_STEPS + ",enter-flash-game")))
        if args.baseline:
            base = Client(os.path.join(os.path.abspath(args.baseline), "out"), scratch, "baseline")
            plan += [("baseline access", lambda: run_access(base)), ("baseline game", lambda: run_game(base)),
                     ("baseline warm", lambda: run_game(base, WARM_STEPS + ",enter-flash-game"))]
        if args.cores:
            wanted = args.programs.split(",")
            variants = [Client(out_dir, scratch, v.split(":", 1)[0],
                               dict(kv.split("=", 1) for kv in v.split(":", 1)[1].split(","))) for v in args.variant]
            if args.baseline:
                variants.append(base)
            programs = ([client] if "client" in wanted else []) + variants + (
                [chromium] if chromium and "chromium" in wanted else [])
            run_cores([int(c) for c in args.cores.split(",")], args.rounds, programs)
            plan = []
        if args.only:
            wanted = [key.strip() for key in args.only.split(",")]
            plan = [(key, run) for key, run in plan if key in wanted]
        for n in range(args.rounds):
            for key, run in (plan if n % 2 == 0 else list(reversed(plan))):
                Handler.give_emulator = key.startswith("chromium")
                try:
                    row = run()
                except RuntimeError as error:
                    print("round %d, %s: %s" % (n + 1, key, error), flush=True)
                    continue
                results[key].append(row)
                print("round %d, %-13s %s" % (n + 1, key, "  ".join(
                    "%s %.2f" % (k, v) for k, v in row.items())), flush=True)
        if plan:
            report(results)
        if args.soak > 0:
            chosen = args.soak_programs.split(",")
            for program in ([client] if "client" in chosen else []) + ([chromium] if chromium and "chromium" in chosen else []):
                Handler.give_emulator = program is chromium
                samples, cpu = soak(program, args.soak, args.soak_detail)
                sixth = max(1, len(samples) // 6)
                lows = [min(samples[i:i + sixth]) for i in range(0, len(samples), sixth)]
                print("soak %-8s %d min: highest %.0f MiB, low points %s MiB, CPU %.2f s/s" % (
                    program.name, args.soak, max(samples), " ".join("%.0f" % v for v in lows), cpu), flush=True)
    finally:
        for s in servers:
            s.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


def report(results):
    ca, ba, cg, hg, cw = (results[k] for k in ("client access", "bare access", "client game", "chromium game",
                                               "client warm"))
    print("\nMedians of %d/%d/%d/%d/%d runs" % tuple(len(r) for r in (ca, ba, cg, hg, cw)))
    print("| | Client | Peer | Ratio |\n|---|---|---|---|")

    def row(what, ours, peer_name, peer, unit, digits):
        ratio = ours / peer if peer else float("nan")
        print("| %s | %.*f %s | %s %.*f %s | %.2f× |" % (what, digits, ours, unit, peer_name, digits, peer, unit,
                                                       ratio))

    row("Process start to the access page's load event", median(ca, "access load"), "bare WebKitGTK view",
        median(ba, "access load"), "s", 2)
    row("Memory then (PSS of all processes)", median(ca, "memory"), "bare view", median(ba, "memory"), "MiB", 0)
    if hg:
        row("Process start to a Flash movie's first frame on the game page", median(cg, "first frame"), "Chromium",
            median(hg, "first frame"), "s", 2)
        row("Memory then", median(cg, "memory"), "Chromium", median(hg, "memory"), "MiB", 0)
    print("\nWhere the time goes (medians, seconds from process start):")
    keys = ("access requested", "access load", "game requested", "movie fetched", "first frame")
    print("| | " + " | ".join(keys) + " |\n|---|" + "---|" * len(keys))
    for name, rows in (("client, access", ca), ("bare view, access", ba), ("client, game", cg),
                       ("chromium, game", hg), ("client, warm", cw), ("baseline, access", results["baseline access"]),
                       ("baseline, game", results["baseline game"]), ("baseline, warm", results["baseline warm"])):
        if rows:
            print("| %s | %s |" % (name, " | ".join(
                "%.2f" % median(rows, k) if any(k in r for r in rows) else "" for k in keys)))
    print("\nLink followed to the game page's request (medians, seconds):")
    for name in ("client game", "chromium game", "client warm", "baseline game", "baseline warm"):
        if results[name]:
            print("| %s | %.2f |" % (name, median(results[name], "click to game")))
    print("\nMemory 3 s after the access page's load event (medians, MiB):")
    for name in ("client access", "bare access", "baseline access"):
        if results[name]:
            print("| %s | %.0f |" % (name, median(results[name], "memory at 3 s")))
    if cw:
        print("\nAfter %.1f s on the access page, game page request to first frame: %.2f s (client)"
              % (0.3 + 0.4 * 8, median(cw, "game to frame")))
    bs = results["baseline access"]
    if bs:
        print("\nBaseline: access page load %.2f s (%.2f× the bare view), memory %.0f MiB (%.2f×); first frame "
              "%.2f s; warm, game page to first frame %.2f s" % (
                  median(bs, "access load"), median(bs, "access load") / median(ba, "access load"),
                  median(bs, "memory"), median(bs, "memory") / median(ba, "memory"),
                  median(results["baseline game"], "first frame"),
                  median(results["baseline warm"], "game to frame")))


if __name__ == "__main__":
    main()
