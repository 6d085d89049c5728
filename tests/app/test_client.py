#!/usr/bin/env python3
"""The whole client against the demo platform, on the test's X display.

The client runs from a program folder of the test's own, with a config.ini
whose uid carries "autoplay" steps: the demo access page then follows those
links itself and reports each step to the demo server, whose request log is
what the test reads. Real clicks (xdotool) drive the windows' own buttons
and the new-window link.
"""
import os
import re
import subprocess
import sys
import unittest
import urllib.parse

from e2e_support import ClientRun, click, visible_windows, wait_for

OUT_DIR = None
SOURCE_DIR = None
SCREENSHOT_DIR = os.environ.get("KESTRUNE_SCREENSHOTS")  # Set to save pictures for docs/.

LOGIN_OFFSET = (57, 10)
SHADOW = 14
STEPS = "payment,kefu,new-server,forum,notice,enter-game"


class ClientEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ClientRun(OUT_DIR, SOURCE_DIR, "10086&autoplay=%s" % STEPS)
        cls.client = cls.session.client
        cls.program = cls.session.program
        cls.opened = cls.session.opened

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def paths(self, port=None):
        return self.session.paths(port)

    def wait_request(self, what, pattern, count=1, timeout=60):
        return self.session.wait_request(what, pattern, count, timeout)

    def reported(self, key):
        return self.session.reported(key)

    def screenshot(self, name):
        if SCREENSHOT_DIR:
            subprocess.run(["import", "-window", "root", os.path.join(SCREENSHOT_DIR, name)], check=False)

    def test_a_player_goes_from_start_to_game_and_back(self):
        # The login window loads the access page with the identity percent-encoded.
        self.wait_request("the access page", r"^/game/s/wdAccess/\?name=vopa&uid=%s&suid=demo$"
                          % re.escape(urllib.parse.quote("10086&autoplay=" + STEPS, safe="")))

        # The start window with the login window at its offset.
        windows = wait_for("both windows", lambda: (lambda w: w if "Kestrune" in w and len(w) >= 2 else None)(
            visible_windows()))
        start = windows["Kestrune"]
        login = wait_for("the login window at its offset", lambda: [
            g for n, g in visible_windows().items()
            if n != "Kestrune" and (g[0], g[1]) == (start[0] + LOGIN_OFFSET[0], start[1] + LOGIN_OFFSET[1])])
        self.assertTrue(login)
        self.screenshot("start-and-login.png")

        # The page's scripted steps: refused links leave it in place, the notice
        # answers, and the game link opens the game window.
        wait_for("the notice reply", lambda: self.reported("reply"))
        self.assertEqual(self.reported("reply")[0], '{"message":"Success."}')
        self.assertEqual(self.reported("error")[0], "false")
        self.wait_request("the game page", r"^/game/play/\?m=game")
        refused = [p for p in self.paths() if re.search(r"/pay/|/kefu/|/mg/s/new_server/|^/forum/", p)]
        self.assertEqual(refused, [])
        self.assertEqual(self.reported("step"), STEPS.split(","))

        title = "风暴一区-Kestrune"
        game = wait_for("the maximised game window", lambda: visible_windows().get(title))
        screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
        self.assertEqual((game[2], game[3]), (int(screen[0]), int(screen[1])))
        wait_for("start window hidden", lambda: "Kestrune" not in visible_windows())
        self.screenshot("game.png")

        # The game window's close button brings the start window back with a reloaded login page.
        access_loads = len([p for p in self.paths() if p.startswith("/game/s/wdAccess/")])
        click(game[0] + game[2] - 18, game[1] + 16)
        wait_for("the start window again", lambda: "Kestrune" in visible_windows())
        self.wait_request("the reloaded access page", r"^/game/s/wdAccess/", count=access_loads + 1)
        wait_for("game window gone", lambda: title not in visible_windows())

        # A new-window link goes to the desktop's browser and loads in the login window as well.
        layout = dict(item.split(":") for item in self.reported("layout")[-1].split(";"))
        news_x, news_y = (int(v) for v in layout["news"].split(","))
        start = visible_windows()["Kestrune"]
        login_x, login_y = start[0] + LOGIN_OFFSET[0], start[1] + LOGIN_OFFSET[1]
        wait_for("the login window shown again", lambda: [
            g for g in visible_windows().values() if (g[0], g[1]) == (login_x, login_y)])
        click(login_x + 1 + news_x, login_y + 31 + news_y)  # Border, then the toolbar.
        wait_for("the system browser", lambda: os.path.exists(self.opened))
        with open(self.opened) as f:
            self.assertEqual(f.read().split(), ["http://127.0.0.1:8631/news/"])
        self.wait_request("the news page in the login window", r"^/news/$")

        # Closing the start window ends the process with code 0 after the engine shut down.
        start = visible_windows()["Kestrune"]
        click(start[0] + start[2] - SHADOW - 56 + 18, start[1] + SHADOW + 8 + 14)
        self.assertEqual(self.client.wait(60), 0)
        data = os.path.join(self.program, "cef_temp")
        self.assertTrue(os.path.isdir(os.path.join(data, "CefLocalStorage")))
        self.assertTrue(os.path.isfile(os.path.join(data, "cef.log")))


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
