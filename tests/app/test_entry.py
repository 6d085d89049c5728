#!/usr/bin/env python3
"""The entry's process roles, run against the built executable.

Each case copies the executable into a fresh program folder, so that the
folder it looks for "cef" and "cef_temp" in is the test's own.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from weston import HeadlessWeston

EXECUTABLE = None


def program_folder(with_cef="dir"):
    folder = tempfile.mkdtemp(prefix="kestrune-entry-")
    shutil.copy2(EXECUTABLE, os.path.join(folder, "kestrune"))
    if with_cef == "dir":
        os.mkdir(os.path.join(folder, "cef"))
    elif with_cef == "file":
        open(os.path.join(folder, "cef"), "w").close()
    return folder


def run(folder, *args, display=False, env_extra=None, timeout=60):
    env = dict(os.environ)
    if not display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    env.update(env_extra or {})
    return subprocess.run([os.path.join(folder, "kestrune"), *args], env=env, cwd=folder,
                          capture_output=True, timeout=timeout, text=True)


def engine_log(folder):
    with open(os.path.join(folder, "cef_temp", "cef.log"), encoding="utf-8", errors="replace") as f:
        return f.read()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


class EntryRoles(unittest.TestCase):
    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def assert_runtime_folder_message(self, result):
        self.assertEqual(result.returncode, 0)
        self.assertIn("提示", result.stderr)
        self.assertIn("请解压Cef.rar压缩包", result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(self.expected_entries))

    def test_missing_runtime_folder_tells_the_player_and_exits_0(self):
        self.folder = program_folder(with_cef=None)
        self.expected_entries = ["kestrune"]
        self.assert_runtime_folder_message(run(self.folder))

    def test_runtime_folder_that_is_a_file_counts_as_missing(self):
        self.folder = program_folder(with_cef="file")
        self.expected_entries = ["kestrune", "cef"]
        self.assert_runtime_folder_message(run(self.folder))

    def test_engine_sub_process_ends_at_once_without_data_folder(self):
        self.folder = program_folder()
        for role in ("--type=renderer", "--type=gpu-process", "--type=utility"):
            result = run(self.folder, role, display=True)
            self.assertEqual(result.returncode, 0, role)
            self.assertFalse(os.path.exists(os.path.join(self.folder, "cef_temp")), role)
            self.assertEqual(result.stderr, "", role)


class StartFailures(unittest.TestCase):
    """Without an X display, or with an engine that cannot start (its web-process
    module or its Flash runtime missing), the client says why on standard
    error and in the engine log, and exits with 1."""

    def setUp(self):
        self.folder = program_folder()
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assert_no_display_reported(self, result, wayland):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("kestrune: cannot start: No X display could be opened (DISPLAY not set, WAYLAND_DISPLAY %s)"
                      % wayland, result.stderr)
        self.assertIn("need an X server", result.stderr)
        self.assertIn("XWayland", result.stderr)
        self.assertNotIn("CRITICAL", result.stderr)
        self.assertIn("The engine could not start: No X display", engine_log(self.folder))

    def test_no_display_at_all(self):
        self.assert_no_display_reported(run(self.folder), "not set")

    def test_a_wayland_session_without_xwayland(self):
        weston = HeadlessWeston()
        self.addCleanup(weston.close)
        result = run(self.folder, env_extra=weston.environment())
        self.assert_no_display_reported(result, '"%s"' % weston.socket)

    def assert_engine_failure_reported(self, details):
        client = subprocess.Popen([os.path.join(self.folder, "kestrune")], cwd=self.folder, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env={k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"})
        self.addCleanup(lambda: client.poll() is None and client.kill())
        # The dialog, in the client's language, until the player dismisses it.
        deadline = time.monotonic() + 60
        while not xdotool("search", "--onlyvisible", "--name", "^提示$"):
            self.assertIsNone(client.poll(), "ended without a dialog")
            self.assertLess(time.monotonic(), deadline, "no dialog")
            time.sleep(0.1)
        dialog = xdotool("search", "--onlyvisible", "--name", "^提示$")[0]
        xdotool("windowfocus", "--sync", dialog)
        xdotool("key", "Escape")
        _, stderr = client.communicate(timeout=30)
        self.assertEqual(client.returncode, 1)
        self.assertIn("kestrune: the engine could not start: " + details, stderr)
        self.assertIn("(engine log: %s)" % os.path.join(self.folder, "cef_temp", "cef.log"), stderr)
        self.assertIn(details, engine_log(self.folder))

    def test_a_web_process_module_that_cannot_load(self):
        module = os.path.join(self.folder, "cef", "libkestrune_render.so")
        with open(module, "wb") as f:
            f.write(b"not a shared object")
        self.assert_engine_failure_reported("The web-process module %s cannot be loaded" % module)

    def test_a_flash_runtime_that_cannot_be_served(self):
        shutil.copy2(os.path.join(os.path.dirname(EXECUTABLE), "cef", "libkestrune_render.so"),
                     os.path.join(self.folder, "cef"))
        os.mkdir(os.path.join(self.folder, "cef", "PepperFlash"))  # without the emulator's files
        self.assert_engine_failure_reported("The Flash runtime cannot be served: the Flash folder %s holds no runtime"
                                            % os.path.join(self.folder, "cef", "PepperFlash"))


class Options(unittest.TestCase):
    """What the player's options answer, before any engine or window."""

    def setUp(self):
        # No "cef": options that end at once need no engine.
        self.folder = program_folder(with_cef=None)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_help_and_version(self):
        for args in (["--help"], ["-h"], ["--profile", "alt", "--help"]):
            result = run(self.folder, *args)
            self.assertEqual(result.returncode, 0, args)
            self.assertIn("Usage: kestrune [--profile NAME]", result.stdout, args)
            self.assertIn("Ctrl+Alt+S", result.stdout, args)
            self.assertEqual(result.stderr, "", args)
        result = run(self.folder, "--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^kestrune \d+\.\d+")

    def test_refused_command_lines_name_the_fault_and_show_the_usage(self):
        cases = [(["--bogus"], "unknown option: --bogus"), (["alt"], "unknown option: alt"),
                 (["--profile"], "needs a value"), (["--profile", "../x"], "not a plain name"),
                 (["--profile", "x" * 65], "not a plain name"), (["--filename", "f"], "goes with --set-id")]
        for args, message in cases:
            result = run(self.folder, *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(message, result.stderr, args)
            self.assertIn("Usage: kestrune", result.stderr, args)
            self.assertEqual(sorted(os.listdir(self.folder)), ["kestrune"], args)

    def test_set_id_writes_the_accounts_identity(self):
        home = os.path.join(self.folder, "home")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "cfg"))
        kestrune = os.path.join(self.folder, "kestrune")
        with open(os.path.join(self.folder, "config.ini"), "w", encoding="utf-8") as f:
            f.write("[vopa]\nuid=1\nfilename=shipped\n")
        for args in (["--set-id", "10086", "--filename", "s1"], ["--profile", "alt", "--set-id", " 7 ", "--filename", "s2"],
                     ["--profile", "alt", "--set-id", "8"], ["--profile", "new", "--set-id", "9"]):
            result = subprocess.run([kestrune, *args], env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
        # A --set-id without --filename keeps the file name a start would
        # have read: the account's own (alt), else the shipped one (new).
        for path, identity in (("config.ini", "uid=10086\nfilename=s1"), ("profiles/alt/config.ini", "uid=8\nfilename=s2"),
                               ("profiles/new/config.ini", "uid=9\nfilename=shipped")):
            with open(os.path.join(home, "cfg", "kestrune", path), encoding="utf-8") as f:
                self.assertEqual(f.read(), "[vopa]\n%s\n" % identity, path)
        result = subprocess.run([kestrune, "--set-id", "a\nb"], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("one line", result.stderr)


if __name__ == "__main__":
    EXECUTABLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
