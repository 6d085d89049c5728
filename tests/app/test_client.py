#!/usr/bin/env python3
"""The whole client against the demo platform, on the test's X display.

The client runs from a program folder of the test's own, with a config.ini
whose uid carries "autoplay" steps: the demo access page then follows those
links itself and reports each step to the demo server, whose request log is
what the test reads. Real clicks (xdotool) drive the windows' own buttons
and the new-window link. The desktop's default web browser is replaced by a
recorder through the XDG settings of the test's own home.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

OUT_DIR = None
SOURCE_DIR = None
SCREENSHOT_DIR = os.environ.get("KESTRUNE_SCREENSHOTS")  # Set to save pictures for docs/.

LOGIN_OFFSET = (57, 10)
SHADOW = 14
STEPS = "payment,kefu,new-server,forum,notice,enter-game"


def wait_for(what, predicate, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return result.stdout.strip()


def visible_windows():
    """Visible top-level windows: name -> (x, y, width, height)."""
    windows = {}
    for wid in xdotool("search", "--onlyvisible", "--name", ".*").split():
        name = xdotool("getwindowname", wid)
        geometry = xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        if values:
            windows.setdefault(name, (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                                      int(values["HEIGHT"])))
    return windows


def click(x, y):
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")


class ClientEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="kestrune-e2e-")
        cls.program = os.path.join(cls.root, "program")
        os.makedirs(cls.program)
        shutil.copy2(os.path.join(OUT_DIR, "kestrune"), cls.program)
        shutil.copytree(os.path.join(OUT_DIR, "cef"), os.path.join(cls.program, "cef"))
        shutil.copytree(os.path.join(OUT_DIR, "resources"), os.path.join(cls.program, "resources"))
        with open(os.path.join(cls.program, "config.ini"), "w", encoding="utf-8") as f:
            f.write("[vopa]\nuid=10086&autoplay=%s\nfilename=demo\n" % STEPS)
        cls.env = cls.make_environment()
        cls.request_log = os.path.join(cls.root, "requests.log")
        open(cls.request_log, "w").close()
        cls.demo = subprocess.Popen([sys.executable, os.path.join(SOURCE_DIR, "demo", "server.py"), "--quiet",
                                     "--log", cls.request_log], stdout=subprocess.PIPE, text=True)
        cls.demo.stdout.readline()  # Serving.
        cls.window_manager = None
        if os.environ.get("KESTRUNE_E2E_WINDOW_MANAGER") == "openbox":
            cls.window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL)
            wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        cls.client = subprocess.Popen([os.path.join(cls.program, "kestrune")], env=cls.env, cwd=cls.root,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    @classmethod
    def make_environment(cls):
        env = dict(os.environ)
        home = os.path.join(cls.root, "home")
        apps = os.path.join(home, ".local", "share", "applications")
        config = os.path.join(home, ".config")
        os.makedirs(apps)
        os.makedirs(config)
        cls.opened = os.path.join(cls.root, "opened.txt")
        recorder = os.path.join(cls.root, "record-browser")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % cls.opened)
        os.chmod(recorder, 0o755)
        with open(os.path.join(apps, "kestrune-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n" % recorder)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=kestrune-test-browser.desktop\n"
                    "x-scheme-handler/https=kestrune-test-browser.desktop\n")
        env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_DATA_DIRS="/usr/share", GIO_USE_VFS="local")
        return env

    @classmethod
    def tearDownClass(cls):
        for process in (cls.client, cls.demo, cls.window_manager):
            if process is None:
                continue
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(cls.root, ignore_errors=True)

    # Reading the demo server's request log.
    def requests(self):
        with open(self.request_log, encoding="utf-8") as f:
            return [line.rstrip("\n").split(" ", 1) for line in f if " " in line]

    def paths(self, port=None):
        return [path for p, path in self.requests() if port is None or int(p) == port]

    def wait_request(self, what, pattern, count=1, timeout=60):
        return wait_for(what, lambda: len([p for p in self.paths() if re.search(pattern, p)]) >= count, timeout)

    def reported(self, key):
        values = []
        for path in self.paths(8631):
            if path.startswith("/report?"):
                for k, v in urllib.parse.parse_qsl(path.split("?", 1)[1]):
                    if k == key:
                        values.append(v)
        return values

    def screenshot(self, name):
        if SCREENSHOT_DIR:
            subprocess.run(["import", "-window", "root", os.path.join(SCREENSHOT_DIR, name)], check=False)

    def test_a_player_goes_from_start_to_game_and_back(self):
        # The login window loads the access page with the identity appended as it stands.
        self.wait_request("the access page",
                          r"^/game/s/wdAccess/\?name=vopa&uid=10086&autoplay=%s&suid=demo$" % re.escape(STEPS))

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
