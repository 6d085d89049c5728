#!/usr/bin/env python3
"""Memory of the client's processes with the login and the game window open,
and how long the game page takes to come back after its web process is
killed. A measuring program, not a test.

    bench/process_model/process_memory.py build/default/out [--samples 3] [--kills 5]

Starts the client from a program folder of its own against the demo
platform (as the end-to-end tests do), lets the login page open the demo's
game page in the game window, waits for things to settle and sums the
proportional set size (PSS, /proc/PID/smaps_rollup) of the UI process and
of its WebKit web and network processes. With --kills it then kills the game
page's web process (SIGKILL) that many times, waiting between kills, and
prints the time from each kill to the reloaded page's first request.
"""
import argparse
import os
import re
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "app"))

from e2e_support import ClientRun, visible_windows, wait_for  # noqa: E402

SHOWS = re.compile(r":INFO:kestrune-engine\] Browser (\d+) (?:shows|recovered:) (\S+) in web process (\d+)$")


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def name_of(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return os.path.basename(f.read().split(b"\0")[0].decode())


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def sample(client_pid):
    rows = [("UI (kestrune)", client_pid, pss_kib(client_pid))]
    for pid in sorted(children(client_pid)):
        name = name_of(pid)
        if name.startswith("WebKit"):
            rows.append((name, pid, pss_kib(pid)))
    return rows


def game_process(log_path, pattern):
    with open(log_path, encoding="utf-8", errors="replace") as f:
        found = [m for m in map(SHOWS.search, f.read().splitlines()) if m and re.search(pattern, m.group(2))]
    return int(found[-1].group(3)) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--samples", type=int, default=3)
    parser.add_argument("--settle", type=float, default=15.0, help="seconds to wait before each sample")
    parser.add_argument("--kills", type=int, default=0)
    args = parser.parse_args()

    run = ClientRun(os.path.abspath(args.out_dir), SOURCE_DIR, "10086&autoplay=enter-game")
    try:
        wait_for("the game window", lambda: visible_windows().get("风暴一区-Kestrune"), timeout=120)
        for n in range(args.samples):
            time.sleep(args.settle)
            rows = sample(run.client.pid)
            print("sample %d" % (n + 1))
            for name, pid, kib in rows:
                print("  %-22s %7d  %8.1f MiB" % (name, pid, kib / 1024))
            print("  %-22s %7s  %8.1f MiB" % ("total", "", sum(r[2] for r in rows) / 1024))
        log_path = os.path.join(run.program, "cef_temp", "cef.log")
        for n in range(args.kills):
            pid = wait_for("the game page's process", lambda: game_process(log_path, r"/game/play/"))
            requests = len([p for p in run.paths() if p.startswith("/game/play/")])
            started = time.monotonic()
            os.kill(pid, signal.SIGKILL)
            wait_for("the game page again",
                     lambda: len([p for p in run.paths() if p.startswith("/game/play/")]) > requests)
            print("kill %d: page requested again after %.2f s" % (n + 1, time.monotonic() - started))
            # Outside the reload limit's window the next kill is reloaded too.
            time.sleep(21)
    finally:
        run.close()


if __name__ == "__main__":
    main()
