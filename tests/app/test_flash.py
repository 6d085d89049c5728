#!/usr/bin/env python3
"""Flash games in the whole client, heard through a private PulseAudio sink.

The login window first shows a third-party movie (SoundManager 2's, from
npm) driven from its page through ExternalInterface; that page then leads to
the demo's movie, whose game button (getURL) opens the game window with the
demo's Flash game through the navigation rules. There the
movie's looping tone must play without any click, fall silent while another
window is active and come back with the game window; its notice button must
raise the client's toast through the page, and its full-screen button must
cover the whole window until Escape. Runs under a window manager,
which is what makes another window active.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from e2e_support import (SKIPPED, ClientRun, click, sound_server_missing, stop, visible_window_ids, visible_windows,
                         wait_for, xdotool)

OUT_DIR = None
SOURCE_DIR = None
SCREENSHOT_DIR = os.environ.get("KESTRUNE_SCREENSHOTS")

GAME_TITLE = "风暴二区-Kestrune Flash"
LOGIN_OFFSET = (57, 10)
RATE, CHANNELS = 48000, 2
LOUD, QUIET = 0.05, 0.005


SKY = (0x2E, 0x86, 0xDE)


def pixel(x, y):
    """The screen's colour at (x, y)."""
    text = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                          capture_output=True, text=True).stdout
    found = re.search(r"#([0-9A-Fa-f]{6})\b", text)
    digits = found.group(1) if found else "000000"
    return tuple(int(digits[i:i + 2], 16) for i in (0, 2, 4))


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class PrivateSink:
    """A PulseAudio server of the test's own with a null sink "test", and a
    recorder of its monitor that keeps (arrival time, RMS) per chunk."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kestrune-pulse-")
        run = os.path.join(self.dir, "run")
        self.env = {
            "XDG_RUNTIME_DIR": run, "PULSE_RUNTIME_PATH": os.path.join(run, "pulse"),
            "PULSE_STATE_PATH": os.path.join(run, "state"), "PULSE_SERVER": "unix:" + os.path.join(run, "pulse.sock"),
            "PULSE_SINK": "test", "PULSE_COOKIE": os.path.join(run, "cookie"),
        }
        os.makedirs(self.env["PULSE_STATE_PATH"])
        os.chmod(run, 0o700)
        os.makedirs(os.path.join(self.dir, "home"))
        env = dict(os.environ, HOME=os.path.join(self.dir, "home"), **self.env)
        subprocess.run(["pulseaudio", "--daemonize=yes", "--system=false", "--exit-idle-time=-1", "-n",
                        "--use-pid-file=yes", "--log-target=file:" + os.path.join(run, "pulse.log"),
                        "--load=module-null-sink sink_name=test rate=%d" % RATE,
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + os.path.join(run, "pulse.sock")],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the sound server", lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0)
        subprocess.run(["pactl", "set-default-sink", "test"], env=env, check=True)
        self.levels = []
        self.recorder = subprocess.Popen(
            ["parec", "--latency-msec=20", "-d", "test.monitor", "--format=s16le", "--rate=%d" % RATE,
             "--channels=%d" % CHANNELS, "--raw"], env=env, stdout=subprocess.PIPE)
        threading.Thread(target=self._read, daemon=True).start()
        self._env = env

    def _read(self):
        chunk = RATE * CHANNELS * 2 // 50  # 20 ms
        while True:
            data = self.recorder.stdout.read(chunk)
            if not data:
                return
            samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
            rms = (sum(s * s for s in samples) / max(1, len(samples))) ** 0.5 / 32768.0
            self.levels.append((time.monotonic(), rms))

    def level(self, seconds):
        """The RMS of the last `seconds` recorded."""
        since = time.monotonic() - seconds
        values = [rms for t, rms in self.levels if t >= since]
        return (sum(v * v for v in values) / len(values)) ** 0.5 if values else 0.0

    def wait_level(self, what, test, seconds=1.0, timeout=30):
        # Waits for a whole stretch to pass the test, then returns its level.
        return wait_for(what, lambda: (lambda v: (v,) if test(v) else None)(self.level(seconds)), timeout)[0]

    def close(self):
        stop(self.recorder)
        subprocess.run(["pulseaudio", "--kill"], env=self._env, capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


class FlashInTheClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sink = PrivateSink()
        cls.session = ClientRun(OUT_DIR, SOURCE_DIR, "20000&autoplay=thirdparty", cls.sink.env)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.sink.close()

    def test_flash_plays_with_sound_that_follows_the_window(self):
        session, sink = self.session, self.sink
        # A real third-party movie, both ways through ExternalInterface.
        self.assertTrue(session.wait_report("the third-party movie", thirdparty="ready"))
        self.assertEqual(session.wait_report("the movie's callback", thirdparty="test")["result"], "true")
        session.wait_report("the movie's answer to a load", thirdparty="onload")
        self.assertEqual(session.reported("thirdparty").count("missing"), 0)

        # Its page leads to a page of our movie in the login window, whose
        # game button (getURL) goes through the navigation rules into the
        # game window with the Flash game.
        session.wait_report("the movie in the login window", flash="ready")
        button = session.wait_report("the movie's layout", flash="layout")["game"]
        start = visible_windows()["Kestrune"]
        x, y = (int(v) for v in button.split(","))
        click(start[0] + LOGIN_OFFSET[0] + 1 + x, start[1] + LOGIN_OFFSET[1] + 31 + y)  # border, toolbar
        game = wait_for("the game window", lambda: visible_windows().get(GAME_TITLE), timeout=90)
        self.assertEqual(session.wait_report("the game's first frame", count=2, flash="ready")["frame"], "frame1")
        self.assertEqual(session.wait_report("the page's call into the movie", count=2, flash="ping")["reply"],
                         "pong:page")

        # The movie's XMLSocket reaches the demo's game server through the
        # client's socket relay, and the server's answers come back.
        session.wait_report("the game server's greeting", flash="socket", data='<hello server="kestrune"/>')
        session.wait_report("the game server's answer", flash="socket", data="echo:hello")

        # Sound without a click, while the game window is active.
        playing = sink.wait_level("the movie's sound", lambda v: v > LOUD)
        if SCREENSHOT_DIR:
            subprocess.run(["import", "-window", "root", os.path.join(SCREENSHOT_DIR, "flash-game.png")])

        # Another window active: silence. The game window again: sound again.
        other = subprocess.Popen(["xmessage", "-geometry", "+40+40", "another window"])
        try:
            wid = wait_for("the other window", lambda: xdotool("search", "--sync", "--onlyvisible", "--name",
                                                                "xmessage"))
            xdotool("windowactivate", "--sync", wid.split()[0])
            sink.wait_level("silence while another window is active", lambda v: v < QUIET)
            click(game[0] + game[2] // 2, game[1] + 8)  # the game window's title bar
            back = sink.wait_level("the sound again", lambda v: v > LOUD)
            self.assertGreater(back, playing / 3)
        finally:
            stop(other)

        # The movie's notice button: the page asks the client for a toast.
        layout = session.wait_report("the game's layout", count=2, flash="layout")
        x, y = (int(v) for v in layout["notice"].split(","))
        windows_before = visible_window_ids()
        click(game[0] + 2 + x, game[1] + 32 + y)  # left edge, then the title bar
        reply = session.wait_report("the toast's answer", flash="notice")
        self.assertEqual((reply["error"], reply["reply"]), ("false", '{"message":"Success."}'))
        wait_for("the toast", lambda: visible_window_ids() - windows_before)
        # The toast takes activation while it is shown: the keys of the next
        # step must reach the game window, so it goes first.
        wait_for("the toast to close", lambda: not visible_window_ids() - windows_before)

        # Full screen from the movie: the movie covers the title bar until
        # Escape, then the game window is as before.
        caption = pixel(game[0] + 8, game[1] + 8)
        x, y = (int(v) for v in layout["fullscreen"].split(","))
        click(game[0] + 2 + x, game[1] + 32 + y)
        wait_for("the movie over the title bar", lambda: near(pixel(game[0] + 8, game[1] + 8), SKY))
        xdotool("key", "Escape")
        wait_for("the title bar again", lambda: pixel(game[0] + 8, game[1] + 8) == caption)
        self.assertEqual(visible_windows().get(GAME_TITLE), game)


if __name__ == "__main__":
    if sound_server_missing():
        print(sound_server_missing())
        sys.exit(SKIPPED)
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
