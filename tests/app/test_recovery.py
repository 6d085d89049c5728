#!/usr/bin/env python3
"""The game window survives its web process, in the whole client against the
demo platform; and the client runs on when it cannot keep the player's data.

Each test starts the client with an autoplay step that opens one of the
demo's recovery pages in the game window. The engine log (cef_temp/cef.log)
says which web process shows which page; the test kills the game page's
process the way a crash would and reads the demo's request log and reports
to see the page come back. The login page lives in another process and must
not notice.
"""
import os
import re
import signal
import sys
import time
import unittest

from e2e_support import (ClientRun, click, stop, visible_window_ids, visible_windows, wait_for, window_geometry,
                         xdotool)

OUT_DIR = None
SOURCE_DIR = None

GAME_TITLE = "恢复测试-Kestrune"
SHOWS = re.compile(r":INFO:kestrune-engine\] Browser (\d+) (?:shows|recovered:) (\S+) in web process (\d+)$")
STOPPED_PAGE = "/resources/pages/stopped.html"


def process_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def alive(pid):
    return process_state(pid) not in (None, "Z", "X")


def catches_segv(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            caught = [line.split()[1] for line in f if line.startswith("SigCgt:")]
    except OSError:
        return False
    return bool(caught) and bool(int(caught[0], 16) >> (signal.SIGSEGV - 1) & 1)


def signal_as_fault(pid, number):
    """Ends the process as a fault would. JavaScriptCore catches SIGSEGV for
    faults of its own and passes over one it did not cause, putting back the
    default action (a real fault then recurs and ends the process): a signal
    from outside has to come once more."""
    os.kill(pid, number)
    if number == signal.SIGSEGV:
        wait_for("the default action for SIGSEGV", lambda: not catches_segv(pid), timeout=20)
        if alive(pid):
            os.kill(pid, number)


class RecoveryRun:
    """The client showing one recovery page in its game window."""

    def __init__(self, mode):
        self.session = ClientRun(OUT_DIR, SOURCE_DIR, "10086&autoplay=%s-game" % mode)
        self.mode = mode
        self.log_path = os.path.join(self.session.program, "cef_temp", "cef.log")

    def close(self):
        self.session.close()

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def shown(self):
        """(browser, address, web process) per page shown, in order."""
        return [(int(m.group(1)), m.group(2), int(m.group(3)))
                for m in map(SHOWS.search, self.log().splitlines()) if m]

    def latest(self, pattern):
        found = [entry for entry in self.shown() if re.search(pattern, entry[1])]
        return found[-1] if found else None

    def wait_latest(self, what, pattern, other_than=None):
        return wait_for(what, lambda: (lambda e: e if e and e[2] != other_than else None)(self.latest(pattern)))

    def loads(self):
        return [r for r in self.session.reports() if r.get("recovery") == "loaded" and r.get("mode") == self.mode]

    def page_requests(self):
        return [p for p in self.session.paths() if p.startswith("/game/recovery/") and "mode=" + self.mode in p]

    def access_requests(self):
        return [p for p in self.session.paths() if p.startswith("/game/s/wdAccess/")]


class RecoveryEndToEnd(unittest.TestCase):
    def start(self, mode):
        run = RecoveryRun(mode)
        self.addCleanup(run.close)
        return run

    def test_killed_game_process_comes_back_with_toast_and_bridge_and_leaves_the_login_alone(self):
        run = self.start("probe")
        login = run.wait_latest("the login page's process", r"/game/s/wdAccess/")
        game = run.wait_latest("the game page's process", r"mode=probe")
        self.assertNotEqual(login[2], game[2])
        window = wait_for("the game window", lambda: visible_windows().get(GAME_TITLE))
        wait_for("the game page's report", lambda: run.loads())
        access_requests = len(run.access_requests())

        for number in (signal.SIGKILL, signal.SIGSEGV):
            with self.subTest(signal=signal.Signals(number).name):
                loads, replies = len(run.loads()), len(run.session.reported("reply"))
                before = visible_window_ids()
                started = time.monotonic()
                signal_as_fault(game[2], number)

                wait_for("the game page again", lambda: len(run.loads()) > loads)
                print("%s: page back after %.2f s" % (signal.Signals(number).name, time.monotonic() - started),
                      file=sys.stderr)
                previous, game = game, run.wait_latest("its new process", r"mode=probe", other_than=game[2])
                self.assertEqual(game[:2], previous[:2])  # the same browser, the same address
                self.assertIn("Web process %d of browser %d crashed; last address %s"
                              % (previous[2], game[0], game[1]), run.log())

                # The toast, centred on the game window, before anything asked for one.
                toast = wait_for("the toast", lambda: self.toast_over(window, visible_window_ids() - before))
                self.assertLess(toast[2], window[2] // 2)

                # The bridge answers the reloaded page.
                x, y = (int(v) for v in run.loads()[-1]["notice"].split(","))
                click(window[0] + 2 + x, window[1] + 32 + y)  # the left edge, then the title bar
                wait_for("the bridge's answer", lambda: len(run.session.reported("reply")) > replies)
                self.assertEqual(run.session.reported("reply")[-1], '{"message":"Success."}')

                # The login page never noticed: same process, not loaded again.
                self.assertTrue(alive(login[2]))
                self.assertEqual(run.latest(r"/game/s/wdAccess/"), login)
                self.assertEqual(len(run.access_requests()), access_requests)

        # The login page's process ending while the game runs: the page comes
        # back out of sight, and neither its window nor a toast shows up.
        before = visible_window_ids()
        os.kill(login[2], signal.SIGKILL)
        run.wait_latest("the login page again", r"/game/s/wdAccess/", other_than=login[2])
        time.sleep(2)
        self.assertEqual(visible_window_ids() - before, set())
        self.assertTrue(alive(game[2]))

    @staticmethod
    def toast_over(window, new_ids):
        centre = (window[0] + window[2] // 2, window[1] + window[3] // 2)
        for wid in new_ids:
            geometry = window_geometry(wid)
            if not geometry:
                continue
            x, y, w, h = geometry
            if abs(x + w // 2 - centre[0]) <= 40 and abs(y + h // 2 - centre[1]) <= 40 and w < window[2]:
                return (x, y, w, h)
        return None

    def test_page_that_crashes_on_every_load_ends_at_the_stopped_page_after_three_reloads(self):
        run = self.start("crash")
        killed = []

        def kill_new_processes():
            for browser, address, pid in run.shown():
                if "mode=crash" in address and pid not in killed:
                    killed.append(pid)
                    os.kill(pid, signal.SIGKILL)
            return run.latest(re.escape(STOPPED_PAGE))

        stopped = wait_for("the stopped page", kill_new_processes, timeout=120)
        game = run.latest(r"mode=crash")
        self.assertEqual(stopped[0], game[0])
        self.assertEqual(len(killed), 4)
        self.assertEqual(len(run.page_requests()), 4)  # the first load and three reloads
        self.assertEqual(run.log().count("of browser %d crashed" % game[0]), 4)
        time.sleep(3)
        self.assertEqual(len(run.page_requests()), 4)
        self.assertIn(GAME_TITLE, visible_windows())

    def test_endless_script_loop_is_terminated_and_reloaded(self):
        run = self.start("hang")
        wait_for("the loop", lambda: run.session.reported("recovery").count("looping"), timeout=90)
        game = run.wait_latest("the game page's process", r"mode=hang")
        wait_for("the hang noticed", lambda: "Web process %d of browser %d has not responded for 10 s"
                 % (game[2], game[0]) in run.log(), timeout=60)
        wait_for("the page again", lambda: len(run.loads()) >= 2)
        self.assertIn("Web process %d of browser %d hung and was terminated" % (game[2], game[0]), run.log())
        self.assertNotEqual(run.latest(r"mode=hang")[2], game[2])


class DataFolderEndToEnd(unittest.TestCase):
    def test_data_folder_that_cannot_be_written_is_told_once_and_the_client_runs_on(self):
        before = visible_window_ids()
        # A file where the data folder would go: nothing can be kept.
        run = ClientRun(OUT_DIR, SOURCE_DIR, "10086",
                        before_start=lambda program: open(os.path.join(program, "cef_temp"), "w").close())
        self.addCleanup(run.close)
        run.wait_request("the access page", r"^/game/s/wdAccess/\?name=vopa&uid=10086&suid=demo$")
        start = wait_for("the start window", lambda: visible_windows().get("Kestrune"))
        wait_for("the notice over the start and login windows",
                 lambda: self.notice_within(start, visible_window_ids() - before))
        stop(run.client)
        said = run.client.stdout.read()
        folder = os.path.join(run.program, "cef_temp/")
        self.assertEqual(said.count("kestrune: cannot write to the data folder %s;" % folder), 1, said)

    @staticmethod
    def notice_within(window, new_ids):
        """A new window much smaller than `window` whose centre lies inside it."""
        for wid in new_ids:
            geometry = window_geometry(wid)
            if not geometry:
                continue
            x, y, w, h = geometry
            inside = window[0] < x + w // 2 < window[0] + window[2] and window[1] < y + h // 2 < window[1] + window[3]
            if inside and 10 < w < window[2] // 2:
                return (x, y, w, h)
        return None


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
