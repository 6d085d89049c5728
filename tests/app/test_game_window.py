#!/usr/bin/env python3
"""The game window as a player on a large, scaled screen lives in it.

Each case runs on an X server of its own, so that a desktop scaled to 200 %
(GDK_SCALE=2) gets a screen twice the size of the one at 100 %: the same
window in window pixels, twice the device pixels.

- Scale: the page's devicePixelRatio is the desktop's scale, the Flash game
  fills the same layout area at twice the device size, and the title bar's
  buttons and the sizing edges work by mouse.
- Keys: zoom in steps by keys and wheel, bounded, before the page and the
  focused movie; kept per account and game host. F5 and Ctrl+F5 reload with
  the login cookie. Ctrl+Alt+S saves a PNG of the window, movie included.
- Mute: Ctrl+M and the title bar's button silence the playing game (recorded
  sound) while the window is active; the choice survives a restart.
"""
import os
import re
import struct
import subprocess
import sys
import time
import unittest

from e2e_support import ClientRun, click, sound_server_missing, stop, visible_windows, wait_for, xdotool

OUT_DIR = None
SOURCE_DIR = None

GAME_TITLE = "风暴二区-Kestrune Flash"
STAGE = (800, 500)
SKY, GROUND, BACKGROUND = (0x2E, 0x86, 0xDE), (0x27, 0xAE, 0x60), (0x10, 0x23, 0x3D)
CAPTION_HEIGHT, EDGE = 32, 1  # window pixels above and beside the page while maximised
LOUD, QUIET = 0.05, 0.005


class PrivateDisplay:
    """An Xvfb of the test's own, `width` x `height` device pixels; the test
    process and the clients it starts use it."""

    def __init__(self, width, height):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                                        "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        self.previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number

    def close(self):
        stop(self.server)
        if self.previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.previous


def row(y, x0, x1):
    """The screen's colours from x0 to x1 (exclusive) on row y."""
    data = subprocess.run(["import", "-window", "root", "-crop", "%dx1+%d+%d" % (x1 - x0, x0, y), "-depth", "8",
                           "rgb:-"], capture_output=True).stdout
    return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]


def column(x, y0, y1):
    data = subprocess.run(["import", "-window", "root", "-crop", "1x%d+%d+%d" % (y1 - y0, x, y0), "-depth", "8",
                           "rgb:-"], capture_output=True).stdout
    return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def first(colours, colour, start=0):
    """Index of the first colour near `colour` from `start`, or -1."""
    return next((i for i in range(start, len(colours)) if near(colours[i], colour)), -1)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def png_pixel(path, x, y):
    text = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                          capture_output=True, text=True).stdout
    digits = re.search(r"#([0-9A-Fa-f]{6})\b", text).group(1)
    return tuple(int(digits[i:i + 2], 16) for i in (0, 2, 4))


def key(*names):
    xdotool("key", "--clearmodifiers", *names)


class GameSession:
    """The client on a display of its own, led by the access page's autoplay
    into the game window with the demo's Flash game."""

    def __init__(self, screen, scale=1, extra_env=None):
        self.display = PrivateDisplay(*screen)
        env = dict(extra_env or {})
        if scale != 1:
            env["GDK_SCALE"] = str(scale)
        self.scale = scale
        self.run = ClientRun(OUT_DIR, SOURCE_DIR, "20002&autoplay=enter-flash-game", env)

    def close(self):
        self.run.close()
        self.display.close()

    def game_window(self):
        return wait_for("the game window", lambda: visible_windows().get(GAME_TITLE), timeout=90)

    def layouts(self):
        return self.run.matching(flash="layout")

    def wait_layout(self, what, since, test):
        """The first layout report after the first `since` that passes `test`."""
        return wait_for(what, lambda: next((r for r in self.layouts()[since:] if test(r)), None), timeout=30)

    def mark(self):
        """How many games have started and reported their layout so far, for game_after."""
        return len(self.run.matching(flash="ready")), len(self.layouts())

    def game_after(self, mark):
        """The layout of the next game to start after `mark`, once it shows its first frame."""
        self.run.wait_report("the game's first frame", count=mark[0] + 1, flash="ready")
        return self.run.wait_report("the game's layout", count=mark[1] + 1, flash="layout")

    def restart(self, *args):
        """Quits the client and starts it again with `args`; the new game's layout."""
        mark = self.mark()
        stop(self.run.client)
        wait_for("the game window to close", lambda: not any(n.startswith(GAME_TITLE) for n in visible_windows()))
        self.run.client = self.run.launch(*args)
        return self.game_after(mark)


def inner_width(layout):
    return int(layout["inner"].split(",")[0])


class ScaledDesktop(unittest.TestCase):
    """The same game window at 100 % and at 200 %."""

    def measure(self, scale):
        session = GameSession((1280 * scale, 800 * scale), scale)
        try:
            layout = session.game_after((0, 0))
            game = session.game_window()
            s = scale
            # The movie (shown whole, centred) from its layout, in device pixels.
            rect = [float(v) for v in layout["rect"].split(",")]
            stage_scale = float(layout["scale"])
            left = game[0] + s * (EDGE + rect[0] + (rect[2] - STAGE[0] * stage_scale) / 2)
            top = game[1] + s * (CAPTION_HEIGHT + rect[1] + (rect[3] - STAGE[1] * stage_scale) / 2)
            middle_x = int(left + s * STAGE[0] * stage_scale / 2)
            wait_for("the movie's sky", lambda: near(column(middle_x, int(top) + 4 * s, int(top) + 5 * s)[0], SKY))
            down = column(middle_x, game[1], game[1] + game[3])
            across = row(int(top + s * 100 * stage_scale), game[0], game[0] + game[2])
            measured = {
                "dpr": float(layout["dpr"]),
                "rect": layout["rect"],
                "canvas": layout.get("canvas"),
                "window": game[2:],
                # Device pixels from the window's top to the sky, and from the
                # sky to the ground; from the window's left to the sky.
                "sky_top": first(down, SKY),
                "ground_top": first(down, GROUND, first(down, SKY)),
                "sky_left": first(across, SKY),
            }
            if scale == 2:
                self.buttons_and_edges_work(session, game)
            return measured
        finally:
            session.close()

    def buttons_and_edges_work(self, session, game):
        """The restore and maximise buttons and the left sizing edge by mouse,
        at twice the device pixels."""
        s = session.scale
        restore = (game[0] + game[2] - s * (36 + 18), game[1] + s * 16)  # left of the close button
        click(*restore)
        restored = wait_for("the restored window", lambda: (lambda g: g if g and g != game else None)(
            visible_windows().get(GAME_TITLE)))
        # The left edge lies 14 window pixels in (the shadow), 2 wide; the
        # page begins right after it.
        x, y = restored[0] + s * 15, restored[1] + restored[3] // 2
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("mousedown", "1")
        for step in range(1, 11):
            xdotool("mousemove", "--sync", str(x + 20 * s * step), str(y))
        xdotool("mouseup", "1")
        sized = wait_for("the narrower window", lambda: (lambda g: g if g and g[2] < restored[2] - 100 * s else None)(
            visible_windows().get(GAME_TITLE)))
        self.assertAlmostEqual(sized[2], restored[2] - 200 * s, delta=4 * s)
        # The maximise button sits where the restore button was, from the new right edge.
        maximise = (sized[0] + sized[2] - s * (14 + 36 + 18), sized[1] + s * (14 + 16))
        click(*maximise)
        wait_for("the maximised window", lambda: visible_windows().get(GAME_TITLE) == game)

    def test_window_and_page_follow_the_desktop_scale(self):
        one = self.measure(1)
        two = self.measure(2)
        self.assertEqual(one["dpr"], 1.0)
        self.assertEqual(two["dpr"], 2.0)
        # The page fills the same layout area, in CSS pixels…
        self.assertEqual(two["rect"], one["rect"])
        self.assertEqual(tuple(2 * v for v in one["window"]), two["window"])
        # …and is drawn at twice the size in device pixels, the movie at the
        # device's resolution.
        width, height = (int(v) for v in one["rect"].split(",")[2:])
        self.assertEqual(one["canvas"], "%d,%d" % (width, height))
        self.assertEqual(two["canvas"], "%d,%d" % (2 * width, 2 * height))
        for name in ("sky_top", "ground_top", "sky_left"):
            self.assertGreater(one[name], 0, name)
            self.assertAlmostEqual(two[name], 2 * one[name], delta=3, msg=name)


class PlayerKeys(unittest.TestCase):
    """Zoom, reload, screenshot and the player's mute in one game window."""

    @classmethod
    def setUpClass(cls):
        cls.sink = None
        if not sound_server_missing():
            from test_flash import PrivateSink
            cls.sink = PrivateSink()
        cls.session = GameSession((1280, 800), extra_env=cls.sink.env if cls.sink else None)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        if cls.sink:
            cls.sink.close()

    def page_keys(self):
        return self.session.run.matching(flash="pagekey")

    def zoom_to(self, percent, *keys):
        """Presses `keys`; the page's next layout at `percent` (its viewport
        shrinks by the zoom)."""
        since = len(self.session.layouts())
        for k in keys:
            key(k)
        return self.session.wait_layout("the page at %d %%" % percent, since,
                                        lambda r: abs(inner_width(r) - self.base_width * 100 / percent) <= 2)

    def test_1_zoom_reload_and_screenshot(self):
        session = self.session
        first_layout = session.game_after((0, 0))
        PlayerKeys.base_width = inner_width(first_layout)
        game = session.game_window()

        # The movie has the keys: a plain key reaches it through the page.
        key("a")
        typed = session.run.wait_report("a key in the movie", flash="pagekey", key="a")
        self.assertNotIn(typed["focus"], ("BODY", "HTML", ""))

        # Zoom by keys, in steps, bounded; none of them reaches the page.
        self.zoom_to(110, "ctrl+equal")
        self.zoom_to(125, "ctrl+plus")
        self.zoom_to(110, "ctrl+minus")
        self.zoom_to(100, "ctrl+0")
        # Past either end the level stays: one step back is the end's neighbour.
        self.zoom_to(50, *["ctrl+minus"] * 8)
        self.zoom_to(67, "ctrl+minus", "ctrl+KP_Add")
        self.zoom_to(300, *["ctrl+equal"] * 12)
        self.zoom_to(250, "ctrl+equal", "ctrl+minus")
        self.zoom_to(100, "ctrl+0")
        # Wheel notches with Ctrl over the movie, and over the zoom's notice
        # once it shows there.
        xdotool("mousemove", "--sync", str(game[0] + game[2] // 2), str(game[1] + game[3] // 2))
        since = len(self.session.layouts())
        xdotool("keydown", "ctrl")
        xdotool("click", "4")
        xdotool("click", "4")
        xdotool("keyup", "ctrl")
        self.session.wait_layout("the page at 125 %", since, lambda r: abs(inner_width(r) * 1.25 - self.base_width) <= 2)
        self.assertEqual([k for k in self.page_keys() if k["ctrl"] == "true" and k["key"] not in ("Control", "Shift")], [])

        # F5 and Ctrl+F5 load the page again, with the login's cookie.
        pages = len(session.run.cookies(r"^/game/flash/"))
        for reload_key in ("F5", "ctrl+F5"):
            mark = session.mark()
            key(reload_key)
            # The reloaded page keeps the level.
            self.assertAlmostEqual(inner_width(session.game_after(mark)), self.base_width / 1.25, delta=2)
        cookies = session.run.cookies(r"^/game/flash/")
        self.assertEqual(len(cookies), pages + 2)
        self.assertIn("kestrune_visitor=", cookies[-1])
        self.assertEqual(len(set(cookies)), 1, cookies)

        # Ctrl+Alt+S: a PNG of the window in ~/Pictures/Kestrune, movie
        # included. The movie fills the page at every zoom: a point of its sky
        # (below the moving square) is where the first layout (100 %, in
        # window pixels) puts it, and the picture is taken once the window
        # shows it.
        rect = [float(v) for v in first_layout["rect"].split(",")]
        stage_scale = float(first_layout["scale"])
        x = int(EDGE + rect[0] + rect[2] / 2)
        y = int(CAPTION_HEIGHT + rect[1] + (rect[3] - STAGE[1] * stage_scale) / 2 + 260 * stage_scale)
        wait_for("the reloaded movie on screen", lambda: near(row(game[1] + y, game[0] + x, game[0] + x + 1)[0], SKY))
        folder = os.path.join(session.run.env["HOME"], "Pictures", "Kestrune")
        key("ctrl+alt+s")
        shot = wait_for("the screenshot", lambda: [os.path.join(folder, n) for n in os.listdir(folder)
                                                   if n.endswith(".png")] if os.path.isdir(folder) else None)[0]
        self.assertRegex(os.path.basename(shot), r"^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png$")
        wait_for("the whole file", lambda: os.path.getsize(shot) > 1000)
        self.assertEqual(png_size(shot), tuple(game[2:]))
        self.assertTrue(near(png_pixel(shot, x, y), SKY), png_pixel(shot, x, y))
        self.assertTrue(near(png_pixel(shot, 8, 8), (0x0E, 0x0B, 0x09)))  # the title bar

    def test_2_zoom_kept_per_account(self):
        session = self.session
        layout = session.restart()
        self.assertAlmostEqual(inner_width(layout), self.base_width / 1.25, delta=2)
        # Another account: its own level.
        layout = session.restart("--profile", "alt")
        self.assertIn(GAME_TITLE + " (alt)", visible_windows())
        self.assertAlmostEqual(inner_width(layout), self.base_width, delta=2)

    @unittest.skipIf(sound_server_missing(), sound_server_missing())
    def test_3_mute_of_the_players_own(self):
        session, sink = self.session, self.sink
        session.restart()
        game = session.game_window()
        sink.wait_level("the game's sound", lambda v: v > LOUD)
        button = (game[0] + game[2] - (3 * 36 + 18), game[1] + 16)  # left of minimise, restore and close
        sound_icon = row(button[1], button[0] - 8, button[0] + 8)

        key("ctrl+m")
        sink.wait_level("silence while the window is active", lambda v: v < QUIET)
        self.assertEqual(visible_windows().get(GAME_TITLE), game)
        wait_for("the muted button", lambda: row(button[1], button[0] - 8, button[0] + 8) != sound_icon)

        # Kept: the next start is silent from the first frame.
        session.restart()
        game = session.game_window()
        time.sleep(2)
        self.assertLess(sink.level(2), QUIET)
        # The title bar's button gives the sound back.
        click(*button)
        sink.wait_level("the sound again", lambda v: v > LOUD)
        wait_for("the sound button", lambda: row(button[1], button[0] - 8, button[0] + 8) == sound_icon)


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
