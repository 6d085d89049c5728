#!/usr/bin/env python3
"""The Debian package as players get it.

scripts/package builds the package; the tests check it with lintian and the
desktop validators, install and remove it in a dpkg root of their own, and
run the client from the unpacked, read-only package as an unprivileged user
(nobody, when the tests run as root) against the demo platform: that user's
identity comes from their config folder, the engine data lands in their data
folder, the platform's cookie survives a restart, and the program folder
stays exactly as unpacked.
"""
import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = None
VERSION = None          # The package's, from debian/changelog.
PROJECT_VERSION = None  # The client's own.

sys.dont_write_bytecode = True  # Nothing left in the source tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from test_client import LOGIN_OFFSET, SHADOW, click, visible_windows, wait_for  # noqa: E402

PROGRAM = "usr/lib/kestrune"
SHARED = "usr/share/kestrune"
APP_ID = "org.kestrune.Kestrune"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PLAYER_CONFIG = "[vopa]\nuid=4242\nfilename=player\n"
ACCESS_PAGE = r"^/game/s/wdAccess/\?name=vopa&uid=4242&suid=player$"


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def walk_tree(root):
    """Every entry under |root| with what a write would change."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            entries[os.path.relpath(path, root)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return entries


def is_elf(path):
    if os.path.islink(path) or not os.path.isfile(path):
        return False
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def needed_libraries(path):
    dynamic = run("readelf", "--dynamic", path).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def packages_of(library):
    """The installed packages that ship |library|."""
    packages = set()
    for line in run("dpkg", "--search", "*/" + library).stdout.splitlines():
        packages.update(name.split(":")[0] for name in line.rsplit(": ", 1)[0].split(", "))
    return packages


def set_writable(root, writable):
    for folder, dirs, files in os.walk(root):
        for path in [folder] + [os.path.join(folder, name) for name in files]:
            if os.path.islink(path):
                continue
            mode = os.lstat(path).st_mode
            write = stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH
            os.chmod(path, (mode | stat.S_IWUSR) if writable else (mode & ~write))


class Built:
    """The package of this build, unpacked read-only: made once for every test."""
    root = tree = deb = None


def setUpModule():
    Built.root = tempfile.mkdtemp(prefix="kestrune-package-")
    os.chmod(Built.root, 0o755)  # The player must reach the unpacked tree.
    dist = os.path.join(Built.root, "dist")
    built = run(os.path.join(SOURCE_DIR, "scripts", "package"), "--out", dist)
    if built.returncode != 0:
        raise AssertionError("scripts/package failed:\n" + built.stdout + built.stderr)
    debs = [name for name in os.listdir(dist) if name.endswith(".deb")]
    assert len(debs) == 1, debs
    Built.deb = os.path.join(dist, debs[0])
    Built.tree = os.path.join(Built.root, "tree")
    subprocess.run(["dpkg-deb", "-x", Built.deb, Built.tree], check=True)
    set_writable(Built.tree, False)


def tearDownModule():
    if Built.root:
        set_writable(Built.root, True)
        shutil.rmtree(Built.root, ignore_errors=True)


class Package(unittest.TestCase):
    def setUp(self):
        self.root, self.tree, self.deb = Built.root, Built.tree, Built.deb

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).stdout.strip()

    def test_package_holds_the_program_folder_and_the_desktop_files(self):
        self.assertEqual(self.field("Package"), "kestrune")
        self.assertEqual(self.field("Version"), VERSION)
        # Computed from the binaries: every library any of them links, the
        # web-process module's included, is a dependency.
        depends = {item.split()[0] for item in self.field("Depends").split(", ")}
        binaries = [path for path in walk_tree(self.tree) if is_elf(os.path.join(self.tree, path))]
        self.assertIn(PROGRAM + "/cef/libkestrune_render.so", binaries)
        for binary in binaries:
            for library in needed_libraries(os.path.join(self.tree, binary)):
                self.assertTrue(depends & packages_of(library), "%s: %s" % (binary, library))
        # What the web processes' sandbox runs them with.
        self.assertLessEqual({"bubblewrap", "xdg-dbus-proxy"}, depends)

        # The program folder keeps the client's layout; what does not depend on
        # the architecture is reached through links into /usr/share/kestrune,
        # and the shipped identity is the conffile in /etc.
        for name in ("kestrune", "kestrune-layout", "cef/libkestrune_render.so",
                     "resources/themes/default/cef/basic.xml", "resources/lang/zh_CN/gdstrings.ini",
                     "resources/pages/stopped.html", "cef/PepperFlash/ruffle.js", "cef/PepperFlash/LICENSE_MIT"):
            self.assertTrue(os.path.isfile(os.path.join(self.tree, PROGRAM, name)), name)
        self.assertEqual(os.readlink(os.path.join(self.tree, PROGRAM, "resources")), "../../share/kestrune/resources")
        self.assertEqual(os.readlink(os.path.join(self.tree, PROGRAM, "cef/PepperFlash")),
                         "../../../share/kestrune/PepperFlash")
        self.assertEqual(os.readlink(os.path.join(self.tree, PROGRAM, "config.ini")), "/etc/kestrune/config.ini")
        with open(os.path.join(self.tree, "etc/kestrune/config.ini")) as f:
            self.assertIn("[vopa]", f.read())
        in_lib = [p for p in walk_tree(self.tree) if p.startswith(PROGRAM + "/")]
        for path in in_lib:
            full = os.path.join(self.tree, path)
            self.assertTrue(os.path.islink(full) or os.path.isdir(full) or is_elf(full), path)
        self.assertFalse(os.path.exists(os.path.join(self.tree, PROGRAM, "cef_temp")))
        for binary in ("kestrune", "cef/libkestrune_render.so"):
            path = os.path.join(self.tree, PROGRAM, binary)
            self.assertNotIn(".debug_info", run("readelf", "-S", path).stdout, binary)
            # Debian's hardening: bound at start, read-only relocations, fortified calls.
            self.assertRegex(run("readelf", "--dynamic", path).stdout, r"\(FLAGS\).*BIND_NOW", binary)
            self.assertIn("GNU_RELRO", run("readelf", "--program-headers", path).stdout, binary)
            self.assertRegex(run("readelf", "--dyn-syms", "--wide", path).stdout, r"__\w+_chk@", binary)
        self.assertEqual(os.readlink(os.path.join(self.tree, "usr/games/kestrune")), "../lib/kestrune/kestrune")

        share = os.path.join(self.tree, "usr/share")
        for size in ICON_SIZES:
            icon = os.path.join(share, "icons/hicolor/%dx%d/apps/kestrune.png" % (size, size))
            self.assertEqual(run("identify", "-format", "%w %h", icon).stdout, "%d %d" % (size, size))
        for name in ("doc/kestrune/copyright", "doc/kestrune/changelog.Debian.gz", "man/man6/kestrune.6.gz"):
            self.assertTrue(os.path.isfile(os.path.join(share, name)), name)
        with open(os.path.join(share, "doc/kestrune/copyright")) as f:
            copyright = f.read()
        self.assertIn("Files: usr/share/kestrune/PepperFlash/*\n", copyright)
        self.assertIn("MPL-2.0", copyright)
        # Every crate the Flash runtime's wasm names is in the copyright file.
        wasm = [n for n in os.listdir(os.path.join(self.tree, SHARED, "PepperFlash")) if n.endswith(".wasm")]
        self.assertTrue(wasm)
        for name in wasm:
            with open(os.path.join(self.tree, SHARED, "PepperFlash", name), "rb") as f:
                crates = set(re.findall(rb"/([A-Za-z0-9_-]+?)-(\d+\.\d+\.\d+)/src/", f.read()))
            self.assertGreater(len(crates), 50, name)
            for crate, version in crates:
                self.assertIn("%s %s" % (crate.decode(), version.decode()), " ".join(copyright.split()), name)

        # The scripts only turn the folders of older packages into links; the
        # shipped identity is a conffile.
        control = run("sh", "-c", 'dpkg-deb --ctrl-tarfile "$0" | tar -t', self.deb).stdout.split()
        self.assertEqual(sorted(os.path.basename(m) for m in control if m not in ("./", ".")),
                         ["conffiles", "control", "md5sums", "postinst", "postrm", "preinst"])
        self.assertEqual(run("dpkg-deb", "--info", self.deb, "conffiles").stdout, "/etc/kestrune/config.ini\n")

    def test_lintian_finds_nothing_even_pedantic(self):
        result = run("lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,info,pedantic", self.deb)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_and_metainfo_validate(self):
        share = os.path.join(self.tree, "usr/share")
        result = run("desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop"))
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)
        metainfo = [os.path.join(share, "metainfo", n) for n in os.listdir(os.path.join(share, "metainfo"))]
        self.assertEqual(metainfo, [os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")])
        result = run("appstreamcli", "validate", "--no-net", "--pedantic", *metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo[0]) as f:
            text = f.read()
        self.assertIn('<release version="%s"' % PROJECT_VERSION, text)
        self.assertIn('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID, text)
        self.assertIn('<content_attribute id="money-purchasing">intense</content_attribute>', text)

    def dpkg_root(self, name):
        """A dpkg root of its own and the dpkg command for it."""
        system = os.path.join(self.root, name)
        admin = os.path.join(system, "var/lib/dpkg")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, folder))
        open(os.path.join(admin, "status"), "w").close()
        return system, ["dpkg", "--root", system, "--admindir", admin, "--force-depends", "--force-not-root",
                        "--force-script-chrootless"]

    def older_build(self):
        """This package as the build before /usr/share/kestrune made it: the
        program folder whole in /usr/lib, no conffile, no scripts, version 0.1."""
        work = os.path.join(self.root, "older")
        subprocess.run(["dpkg-deb", "-R", self.deb, work], check=True)
        program, shared = os.path.join(work, PROGRAM), os.path.join(work, SHARED)
        for link, target in (("resources", "resources"), ("cef/PepperFlash", "PepperFlash")):
            os.remove(os.path.join(program, link))
            shutil.copytree(os.path.join(shared, target), os.path.join(program, link))
        os.remove(os.path.join(program, "config.ini"))
        shutil.copy(os.path.join(work, "etc/kestrune/config.ini"), os.path.join(program, "config.ini"))
        shutil.rmtree(shared)
        shutil.rmtree(os.path.join(work, "etc"))
        for name in ("conffiles", "preinst", "postinst", "postrm", "md5sums"):
            os.remove(os.path.join(work, "DEBIAN", name))
        control = os.path.join(work, "DEBIAN", "control")
        with open(control) as f:
            text = re.sub(r"(?m)^Version: .*$", "Version: 0.1", f.read())
        with open(control, "w") as f:
            f.write(text)
        older = os.path.join(self.root, "kestrune_0.1_older.deb")
        built = run("dpkg-deb", "--root-owner-group", "-b", work, older)
        self.assertEqual(built.returncode, 0, built.stderr)
        return older

    def test_a_newer_build_upgrades_an_older_one(self):
        older = self.older_build()
        system, dpkg = self.dpkg_root("upgraded")
        status = ["dpkg-query", "--admindir", os.path.join(system, "var/lib/dpkg"), "-W", "-f", "${Version}", "kestrune"]
        self.assertEqual(run(*dpkg, "--install", older).returncode, 0)
        self.assertEqual(run(*status).stdout, "0.1")
        self.assertTrue(os.path.isdir(os.path.join(system, PROGRAM, "resources")))
        self.assertFalse(os.path.islink(os.path.join(system, PROGRAM, "resources")))

        upgraded = run(*dpkg, "--install", self.deb)
        self.assertEqual(upgraded.returncode, 0, upgraded.stdout + upgraded.stderr)
        self.assertEqual(run(*status).stdout, VERSION)
        for link in ("resources", "cef/PepperFlash", "config.ini"):
            self.assertTrue(os.path.islink(os.path.join(system, PROGRAM, link)), link)
        self.assertTrue(os.path.isfile(os.path.join(system, SHARED, "resources/themes/default/cef/basic.xml")))
        self.assertTrue(os.path.isfile(os.path.join(system, "etc/kestrune/config.ini")))
        self.assertFalse([p for p in walk_tree(system) if p.endswith((".dpkg-backup", ".dpkg-tmp", ".dpkg-new"))])
        # Versions compare as apt compares them.
        self.assertEqual(run("dpkg", "--compare-versions", VERSION, "gt", "0.1").returncode, 0)

    def test_removal_takes_what_was_installed_and_leaves_player_data(self):
        system, dpkg = self.dpkg_root("system")
        player_data = os.path.join(system, "home/player/.local/share/kestrune/cef_temp/cef.log")
        os.makedirs(os.path.dirname(player_data))
        open(player_data, "w").close()

        installed = run(*dpkg, "--install", self.deb)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        self.assertTrue(os.path.isfile(os.path.join(system, PROGRAM, "kestrune")))
        self.assertTrue(os.path.islink(os.path.join(system, "usr/games/kestrune")))
        removed = run(*dpkg, "--purge", "kestrune")
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)

        left = [path for path in walk_tree(system) if path.startswith(("usr", "etc"))]
        self.assertEqual([p for p in left if not os.path.isdir(os.path.join(system, p))], [])
        self.assertFalse(os.path.exists(os.path.join(system, PROGRAM)))
        self.assertTrue(os.path.isfile(player_data))


class Player(unittest.TestCase):
    """The unpacked package run by a player who owns none of it."""

    @classmethod
    def setUpClass(cls):
        cls.root, cls.tree = Built.root, Built.tree
        cls.uid, cls.gid = os.getuid(), os.getgid()
        if cls.uid == 0:
            nobody = pwd.getpwnam("nobody")
            cls.uid, cls.gid = nobody.pw_uid, nobody.pw_gid
        cls.home = os.path.join(cls.root, "home")
        config = os.path.join(cls.home, ".config", "kestrune")
        os.makedirs(config)
        with open(os.path.join(config, "config.ini"), "w") as f:
            f.write(PLAYER_CONFIG)
        cls.env = cls.player_environment()
        for folder, dirs, files in os.walk(cls.home):
            for path in [folder] + [os.path.join(folder, name) for name in files]:
                os.chown(path, cls.uid, cls.gid)

        cls.cookie_log = os.path.join(cls.root, "cookies.log")
        open(cls.cookie_log, "w").close()
        cls.demo = subprocess.Popen([sys.executable, os.path.join(SOURCE_DIR, "demo", "server.py"), "--quiet",
                                     "--cookie-log", cls.cookie_log],
                                    stdout=subprocess.PIPE, text=True)
        cls.demo.stdout.readline()  # Serving.
        cls.client = None
        cls.client_log = os.path.join(cls.root, "client.log")

    @classmethod
    def player_environment(cls):
        env = {"HOME": cls.home, "PATH": "/usr/bin:/bin:" + os.path.join(cls.tree, "usr/games"),
               "LANG": "C.UTF-8", "DISPLAY": os.environ["DISPLAY"], "GIO_USE_VFS": "local", "NO_AT_BRIDGE": "1"}
        if os.environ.get("XAUTHORITY"):
            # The X server's key, where the player can read it.
            env["XAUTHORITY"] = os.path.join(cls.home, ".Xauthority")
            shutil.copyfile(os.environ["XAUTHORITY"], env["XAUTHORITY"])
        return env

    @classmethod
    def tearDownClass(cls):
        if cls.client is not None and cls.client.poll() is None:
            os.killpg(cls.client.pid, signal.SIGKILL)  # The client with its bus.
            cls.client.wait()
        cls.demo.terminate()
        cls.demo.wait(10)
        cls.demo.stdout.close()

    def start_client(self):
        as_player = []
        if os.getuid() == 0:
            as_player = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", "--"]
        # A session bus of its own, gone with the client, as on a desktop.
        with open(self.client_log, "a") as log:
            self.__class__.client = subprocess.Popen(as_player + ["dbus-run-session", "--", "kestrune"],
                                                     env=self.env, cwd=self.home, stdout=log, stderr=log,
                                                     start_new_session=True)

    def quit_client(self):
        """Closes the start window once the login page is shown, as a player would."""
        start = wait_for("the start window", lambda: visible_windows().get("Kestrune"))
        wait_for("the login window on its page", lambda: [
            g for n, g in visible_windows().items()
            if n != "Kestrune" and (g[0], g[1]) == (start[0] + LOGIN_OFFSET[0], start[1] + LOGIN_OFFSET[1])])
        click(start[0] + start[2] - SHADOW - 56 + 18, start[1] + SHADOW + 8 + 14)
        code = self.client.wait(60)
        with open(self.client_log) as log:
            self.assertEqual(code, 0, log.read())

    def access_requests(self):
        with open(self.cookie_log, encoding="utf-8") as f:
            lines = [line.rstrip("\n").split(" ", 2) for line in f]
        return [(path, cookies) for port, path, cookies in lines if re.search(ACCESS_PAGE, path)]

    def test_player_data_stays_with_the_player(self):
        program_before = walk_tree(self.tree)

        # First run: the player's own identity on the access page, which hands out a cookie.
        self.start_client()
        wait_for("the access page with the player's identity", lambda: self.access_requests())
        self.assertNotIn("kestrune_visitor=", self.access_requests()[0][1])
        self.quit_client()

        data = os.path.join(self.home, ".local", "share", "kestrune", "cef_temp")
        self.assertTrue(os.path.isfile(os.path.join(data, "cef.log")))
        self.assertTrue(os.path.isfile(os.path.join(data, "CefLocalStorage", "cookies.sqlite")))
        self.assertEqual(os.stat(data).st_uid, self.uid)

        # Second run: the cookie comes back from the player's data folder.
        self.start_client()
        wait_for("the access page again", lambda: len(self.access_requests()) >= 2)
        self.assertRegex(self.access_requests()[1][1], r"(^|; )kestrune_visitor=[0-9a-f]{32}($|;)")
        self.quit_client()

        self.assertEqual(walk_tree(self.tree), program_before)


if __name__ == "__main__":
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    PROJECT_VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
