#!/usr/bin/env python3
"""The setup scripts, run without touching the machine: a copy of scripts/ in
a folder of the test's own, with apt-get, sudo, runuser, dpkg-query, id,
cmake and npm replaced by recorders first on PATH. What they were asked to
do is checked: no package can be removed, scripts/run asks for no test tool,
and a player's run calls sudo only for apt. The same as root or not.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = None

# Each fake records its name and arguments, one call a line.
RECORDER = '#!/bin/sh\nprintf "%%s\\n" "$(basename "$0") $*" >> "$CALLS"\n%s\n'
FAKES = {
    "sudo": 'exec "$@"',
    "runuser": "exit 0",
    "cmake": "exit 0",
    "npm": "exit 0",
    "id": 'case "$1" in -u) echo "$FAKE_UID" ;; -un) echo player ;; *) exec /usr/bin/id "$@" ;; esac',
    # Installed: the packages named in $FAKE_INSTALLED.
    "dpkg-query": 'for p in $FAKE_INSTALLED; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done\n'
                  'exit 1',
    # $FAKE_REMOVES: what installing would remove; apt then refuses (--no-remove).
    "apt-get": 'case " $* " in\n'
               '  *" -s "*) for p in $FAKE_REMOVES; do echo "Remv $p [1.0]"; done ;;\n'
               '  *" install "*) [ -z "$FAKE_REMOVES" ] || { echo "E: Packages need to be removed but remove is'
               ' disabled."; exit 100; } ;;\n'
               'esac',
}


def section(name):
    """The package names of one [section] of scripts/deps.txt."""
    names, current = [], None
    with open(os.path.join(SOURCE_DIR, "scripts", "deps.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line.startswith("["):
                current = line
            elif line and current == "[%s]" % name:
                names.append(line)
    return names


class SetupScripts(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kestrune-scripts-")
        self.addCleanup(shutil.rmtree, self.root, True)
        shutil.copytree(os.path.join(SOURCE_DIR, "scripts"), os.path.join(self.root, "repo", "scripts"))
        self.repo = os.path.join(self.root, "repo")
        os.makedirs(os.path.join(self.repo, "demo"))
        with open(os.path.join(self.repo, "demo", "server.py"), "w") as f:
            f.write("")
        out = os.path.join(self.repo, "build", "default", "out")
        os.makedirs(out)
        self.fake(out, "kestrune", "exit 0")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        for name, body in FAKES.items():
            self.fake(self.bin, name, body)
        self.calls = os.path.join(self.root, "calls")

    def fake(self, folder, name, body):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(RECORDER % body)
        os.chmod(path, 0o755)

    def run_script(self, command, uid, installed=(), removes=(), sudo_user=None):
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], CALLS=self.calls,
                   FAKE_UID=str(uid), FAKE_INSTALLED=" ".join(installed), FAKE_REMOVES=" ".join(removes))
        env.pop("SUDO_USER", None)
        if sudo_user:
            env["SUDO_USER"] = sudo_user
        result = subprocess.run([os.path.join(self.repo, "scripts", command[0]), *command[1:]], env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        with open(self.calls) as f:
            calls = [line.split() for line in f.read().splitlines()]
        return result, calls

    def installed_packages(self, calls):
        return [arg for call in calls if call[0] == "apt-get" and "install" in call and "-s" not in call
                for arg in call[call.index("install") + 1:] if not arg.startswith("-")]

    def assert_never_removes(self, calls):
        for call in calls:
            if call[0] != "apt-get":
                continue
            self.assertTrue({"update", "-s", "install"} & set(call), call)
            self.assertFalse({"remove", "purge", "autoremove", "--auto-remove"} & set(call), call)
            if "install" in call and "-s" not in call:
                self.assertIn("--no-remove", call)

    def test_what_each_command_asks_for(self):
        run, test = set(section("run")), set(section("test")) | set(section("sound-server"))
        cases = [
            # command, uid, installed, SUDO_USER, sudo expected, packages wanted, packages refused
            (["install-deps", "run"], 1000, (), None, True, run, test),
            (["install-deps", "test"], 0, (), None, False, run | test, set()),
            (["install-deps", "test"], 1000, ("pipewire-pulse",), None, True, run | test - {"pulseaudio"},
             {"pulseaudio"}),
            (["run"], 1000, (), None, True, run, test),
            (["run"], 0, (), "player", False, run, test),
        ]
        for command, uid, installed, sudo_user, sudo, wanted, refused in cases:
            with self.subTest(command=command, uid=uid, installed=installed, sudo_user=sudo_user):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                result, calls = self.run_script(command, uid, installed, sudo_user=sudo_user)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assert_never_removes(calls)
                sudo_calls = [call for call in calls if call[0] == "sudo"]
                self.assertEqual(bool(sudo_calls), sudo)
                self.assertTrue(all(call[1] == "apt-get" for call in sudo_calls), sudo_calls)
                packages = set(self.installed_packages(calls))
                self.assertEqual(packages - {"npm"}, wanted)
                self.assertFalse(packages & refused)
                if "pipewire-pulse" in installed:
                    self.assertIn("PipeWire provides sound here", result.stdout)

    def test_run_builds_the_client_only_and_starts_it_as_the_player(self):
        result, calls = self.run_script(["run"], 1000, installed=section("run"))
        self.assertEqual(result.returncode, 0, result.stderr)
        calls = [call for call in calls if call[0] not in ("id", "dpkg-query")]
        self.assertEqual([call[0] for call in calls], ["cmake", "cmake", "kestrune"])
        self.assertIn("-DKESTRUNE_BUILD_TESTS=OFF", calls[0])
        self.assertEqual(calls[1][calls[1].index("--target") + 1:], ["kestrune", "kestrune_flash_runtime"])
        # Started with sudo: packages as root, then the same script as the player.
        os.remove(self.calls)
        result, calls = self.run_script(["run"], 0, installed=section("run"), sudo_user="player")
        calls = [call for call in calls if call[0] not in ("id", "dpkg-query")]
        self.assertEqual(calls, [["runuser", "-u", "player", "--", os.path.join(self.repo, "scripts", "run")]])
        self.assertIn("going on as player", result.stdout)

    def test_a_conflict_stops_apt_and_says_what_to_do(self):
        result, calls = self.run_script(["install-deps", "test"], 1000, removes=("pipewire-audio", "gnome-core"))
        self.assertNotEqual(result.returncode, 0)
        self.assert_never_removes(calls)
        self.assertIn("apt would remove pipewire-audio gnome-core", result.stderr)
        self.assertIn("nothing was removed", result.stderr)


if __name__ == "__main__":
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
