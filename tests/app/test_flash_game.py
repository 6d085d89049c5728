#!/usr/bin/env python3
"""The demo's Flash game in the whole client, as the Flash plug-in ran it:
its Chinese title in a device font, an asset from the game host (another
site, no CORS), its socket heartbeat going on while the game window is
minimised, and its saved settings (a shared object) read back after the
client was quit and started again. Runs under a window manager, which is
what minimises a window.
"""
import os
import re
import subprocess
import sys
import time
import unittest

from e2e_support import ClientRun, stop, visible_windows, wait_for, xdotool

OUT_DIR = None
SOURCE_DIR = None

GAME_TITLE = "风暴二区-Kestrune Flash"
STAGE = (800, 500)
TITLE_BOX = (40, 20, 500, 70)  # the movie's Chinese title, white
ASSET_BOX = (720, 300, 768, 348)  # the game host's 48 x 48 #FFD700 image
WHITE, GOLD = (0xFF, 0xFF, 0xFF), (0xFF, 0xD7, 0x00)


def count_near(box, colour, tolerance=40):
    """How many screen pixels of box (x0, y0, x1, y1) are near `colour`."""
    x0, y0, x1, y1 = box
    text = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0),
                           "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
    count = 0
    for digits in re.findall(r"#([0-9A-Fa-f]{6})\b", text):
        rgb = tuple(int(digits[i:i + 2], 16) for i in (0, 2, 4))
        count += all(abs(p - q) <= tolerance for p, q in zip(rgb, colour))
    return count


def on_screen(layout, box):
    """Stage box -> screen box, from the page's layout report and the game window."""
    rect = [float(v) for v in layout["rect"].split(",")]
    scale = float(layout["scale"])
    left = rect[0] + (rect[2] - STAGE[0] * scale) / 2
    top = rect[1] + (rect[3] - STAGE[1] * scale) / 2
    game = visible_windows()[GAME_TITLE]
    # The page starts below the game window's 32 px title bar, 2 px in.
    return tuple(int(round(v)) for v in (game[0] + 2 + left + box[0] * scale, game[1] + 32 + top + box[1] * scale,
                                         game[0] + 2 + left + box[2] * scale, game[1] + 32 + top + box[3] * scale))


class FlashGameInTheClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ClientRun(OUT_DIR, SOURCE_DIR, "20001&autoplay=enter-flash-game")

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def ticks(self):
        return len(self.session.matching(flash="socket", data="echo:tick"))

    def rate(self, seconds):
        before, start = self.ticks(), time.monotonic()
        time.sleep(seconds)
        return (self.ticks() - before) / (time.monotonic() - start)

    def test_game_as_the_plugin_ran_it(self):
        session = self.session
        wait_for("the game window", lambda: visible_windows().get(GAME_TITLE), timeout=90)
        session.wait_report("the game's first frame", flash="ready")
        self.assertEqual(session.wait_report("the game's saved settings", flash="saved")["runs"], "1")
        layout = session.wait_report("the game's layout", flash="layout")

        # The title in "宋体" is drawn with the system's fonts; the asset of
        # the game host shows in its place.
        title = on_screen(layout, TITLE_BOX)
        wait_for("the Chinese title", lambda: count_near(title, WHITE) > 100)
        asset = on_screen(layout, ASSET_BOX)
        inner = (asset[0] + 3, asset[1] + 3, asset[2] - 3, asset[3] - 3)
        wait_for("the game host's asset", lambda: count_near(inner, GOLD) > 0.8 * (inner[2] - inner[0]) *
                 (inner[3] - inner[1]))

        # The heartbeat (a "tick" every 500 ms, each echoed by the game
        # server and reported by the page) goes on while minimised.
        wait_for("the heartbeat", lambda: self.ticks() >= 2)
        visible = self.rate(4)
        game = xdotool("search", "--onlyvisible", "--name", GAME_TITLE).split()[0]
        xdotool("windowminimize", "--sync", game)
        wait_for("the game window to go", lambda: GAME_TITLE not in visible_windows())
        minimised = self.rate(6)
        self.assertGreaterEqual(minimised, 1.0, "visible %.2f/s" % visible)
        self.assertGreater(minimised, visible / 2)
        xdotool("windowactivate", "--sync", game)

        # Quit and start again: the shared object holds the first run's count.
        stop(session.client)
        saved = len(session.matching(flash="saved"))
        session.start_client()
        wait_for("the game window again", lambda: visible_windows().get(GAME_TITLE), timeout=90)
        report = session.wait_report("the second run's saved settings", count=saved + 1, flash="saved")
        self.assertEqual(report["runs"], "2")


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
