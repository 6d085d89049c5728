#!/usr/bin/env python3
"""The client in a Wayland desktop session: a headless Wayland compositor
beside the test's X server, WAYLAND_DISPLAY and DISPLAY both set, as GNOME
and KDE sessions have them with XWayland. The client must take the X
display: its windows appear there and the access page loads.
"""
import os
import sys
import unittest

from e2e_support import ClientRun, stop, visible_windows, wait_for
from weston import HeadlessWeston

OUT_DIR = None
SOURCE_DIR = None


class WaylandSession(unittest.TestCase):
    def setUp(self):
        self.weston = HeadlessWeston()
        self.addCleanup(self.weston.close)

    def test_windows_appear_on_x_and_the_access_page_loads(self):
        session = ClientRun(OUT_DIR, SOURCE_DIR, "10086&autoplay=", self.weston.environment())
        self.addCleanup(session.close)
        # The access page reports where its links are once it has loaded.
        session.wait_report("the access page loaded", layout=None)
        windows = wait_for("the start and login windows on X", lambda: (
            lambda w: w if "Kestrune" in w and len(w) >= 2 else None)(visible_windows()))
        self.assertIn("Kestrune", windows)
        self.assertIsNone(session.client.poll(), "the client ended")
        # Its web processes took the X display too: GDK on Wayland there
        # fails on the X11 windows' input.
        stop(session.client)
        output = session.client.stdout.read()
        session.client.stdout.close()
        self.assertNotIn("Gdk-CRITICAL", output)
        self.assertNotIn("Wayland", output)


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
