#!/usr/bin/env python3
"""Two accounts side by side on one display, against the demo platform.

Each account ("--profile NAME") gets its identity with "--set-id", runs with
its own web processes and cookies, and has one set of windows: starting it
again brings its windows to the front, and a client killed with SIGKILL
leaves nothing that keeps the next start from running.
"""
import os
import re
import subprocess
import sys
import unittest

from e2e_support import ClientRun, click, visible_windows, wait_for, xdotool

OUT_DIR = None
SOURCE_DIR = None
SHADOW = 14
VISITOR = re.compile(r"kestrune_visitor=(\w+)")


class TwoAccounts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ClientRun(OUT_DIR, SOURCE_DIR, "default", launch_now=False)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def kestrune(self, *args):
        return subprocess.run([os.path.join(self.session.program, "kestrune"), *args], env=self.session.env,
                              capture_output=True, text=True, timeout=60)

    def access_loads(self, uid):
        return [p for p in self.session.paths() if re.match(r"^/game/s/wdAccess/\?name=vopa&uid=%s&" % uid, p)]

    def visitor_cookies(self):
        """The visitor cookie of each of the access pages' reports, in order."""
        return [m.group(1) for m in map(VISITOR.search, self.session.cookies(r"^/report\?layout=")) if m]

    def window_id(self, name):
        ids = xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(name)).split()
        return ids[0] if ids else None

    def start_account(self, name, uid, file_name, reports_before):
        client = self.session.launch("--profile", name)
        self.session.wait_request(name + "'s access page", r"^/game/s/wdAccess/\?name=vopa&uid=%s&suid=%s$"
                                  % (uid, file_name))
        wait_for(name + "'s start window", lambda: "Kestrune (%s)" % name in visible_windows())
        cookies = wait_for(name + "'s report", lambda: (lambda c: c if len(c) > reports_before else None)(
            self.visitor_cookies()))
        return client, cookies[-1]

    def test_accounts_side_by_side(self):
        # Bob's first identity names no file: the shipped one's ("demo") stays.
        for name, options in (("alice", ["--set-id", "alice1", "--filename", "s-alice"]), ("bob", ["--set-id", "bob2"])):
            result = self.kestrune("--profile", name, *options)
            self.assertEqual(result.returncode, 0, result.stderr)
        for name, identity in (("alice", "uid=alice1\nfilename=s-alice"), ("bob", "uid=bob2\nfilename=demo")):
            config = os.path.join(self.session.env["XDG_CONFIG_HOME"], "kestrune", "profiles", name, "config.ini")
            with open(config, encoding="utf-8") as f:
                self.assertEqual(f.read(), "[vopa]\n%s\n" % identity, name)

        alice, alice_cookie = self.start_account("alice", "alice1", "s-alice", 0)
        # The task bar shows the client's icon (here from the program folder).
        icon = subprocess.run(["xprop", "-id", self.window_id("Kestrune (alice)"), "_NET_WM_ICON"],
                              capture_output=True, text=True).stdout
        self.assertTrue("Icon (16 x 16)" in icon and "Icon (48 x 48)" in icon, icon[:200])

        # Started again, the account's client brings its start window back
        # (minimised here) instead of opening a second one, and this start ends with 0.
        xdotool("windowminimize", "--sync", self.window_id("Kestrune (alice)"))
        wait_for("alice's start window minimised", lambda: "Kestrune (alice)" not in visible_windows())
        again = self.kestrune("--profile", "alice")
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("running already", again.stdout)
        wait_for("alice's start window raised", lambda: "Kestrune (alice)" in visible_windows())
        self.assertEqual(len(self.access_loads("alice1")), 1)
        self.assertIsNone(alice.poll())

        # Bob's client runs beside alice's, without her cookie.
        bob, bob_cookie = self.start_account("bob", "bob2", "demo", len(self.visitor_cookies()))
        first_bob_load = [c for c in self.session.cookies(r"^/game/s/wdAccess/\?name=vopa&uid=bob2&")][0]
        self.assertNotIn("kestrune_visitor", first_bob_load)
        self.assertNotEqual(bob_cookie, alice_cookie)
        data = os.path.join(self.session.env["XDG_DATA_HOME"], "kestrune", "profiles")
        for name in ("alice", "bob"):
            self.assertTrue(os.path.isdir(os.path.join(data, name, "CefLocalStorage")), name)
        self.assertFalse(os.path.exists(os.path.join(self.session.program, "cef_temp")))

        # Quitting bob's client leaves alice's running.
        bob_window = self.window_id("Kestrune (bob)")
        xdotool("windowactivate", "--sync", bob_window)
        start = visible_windows()["Kestrune (bob)"]
        click(start[0] + start[2] - SHADOW - 56 + 18, start[1] + SHADOW + 8 + 14)
        self.assertEqual(bob.wait(60), 0)
        self.assertIsNone(alice.poll())
        # A search of the windows can come up empty while the X server still
        # takes bob's windows away: asked again, alice's window is there.
        wait_for("alice's start window after bob quit", lambda: "Kestrune (alice)" in visible_windows(), timeout=10)

        # A client killed outright leaves nothing that blocks the next start.
        alice.kill()
        alice.wait(10)
        restarted = self.session.launch("--profile", "alice")
        self.session.wait_request("alice's access page again", r"^/game/s/wdAccess/\?name=vopa&uid=alice1&",
                                  count=2)
        wait_for("alice's start window again", lambda: "Kestrune (alice)" in visible_windows())
        self.assertIsNone(restarted.poll())


if __name__ == "__main__":
    OUT_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
