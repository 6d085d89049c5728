#!/usr/bin/env python3
"""CPU use of the demo's Flash game while its window is visible and while it
is minimised: the client and every one of its WebKit processes, sampled from
/proc over the same number of seconds each, alternating, under openbox.

    xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/flash/flash_game_cpu.py build/default/out . [ROUNDS [SECONDS]]

Prints one line per stretch and the medians. Needs what the client's
end-to-end tests need (the demo platform's loopback ports free, openbox).
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app"))
from e2e_support import ClientRun, visible_windows, wait_for, xdotool  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from process_tree import cpu_seconds, descendants  # noqa: E402

GAME_TITLE = "风暴二区-Kestrune Flash"


def stretch(pid, seconds):
    """CPU seconds per wall second of the client's processes over `seconds`."""
    pids = descendants(pid)
    before, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pids) - before) / (time.monotonic() - start)


def main():
    out_dir, source_dir = (os.path.abspath(a) for a in sys.argv[1:3])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10
    os.environ["KESTRUNE_E2E_WINDOW_MANAGER"] = "openbox"
    session = ClientRun(out_dir, source_dir, "20002&autoplay=enter-flash-game")
    try:
        wait_for("the game window", lambda: visible_windows().get(GAME_TITLE), timeout=120)
        session.wait_report("the game's heartbeat", flash="socket", data="echo:tick")
        time.sleep(3)
        game = xdotool("search", "--onlyvisible", "--name", GAME_TITLE).split()[0]
        results = {"visible": [], "minimised": []}
        for _ in range(rounds):
            xdotool("windowactivate", "--sync", game)
            time.sleep(1)
            results["visible"].append(stretch(session.client.pid, seconds))
            xdotool("windowminimize", "--sync", game)
            time.sleep(1)
            results["minimised"].append(stretch(session.client.pid, seconds))
            print("visible %.3f  minimised %.3f CPU s/s" % (results["visible"][-1], results["minimised"][-1]))
        for name, values in results.items():
            print("median %-9s %.3f CPU s/s (%d processes)" % (name, statistics.median(values),
                                                             len(descendants(session.client.pid))))
    finally:
        session.close()


if __name__ == "__main__":
    main()
