"""What the client's end-to-end tests share: a program folder of the test's
own, the demo platform with its request log, an optional window manager, the
client itself, and reading what the demo pages reported.

The desktop's default web browser is replaced by a recorder through the XDG
settings of the test's own home.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

MAIN_PORT = 8631
# ctest reports a test that exits with this code as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def sound_server_missing():
    """Why the sound tests cannot run here, or None. They need a private
    PulseAudio server; where PipeWire provides sound its pipewire-pulse
    conflicts with the pulseaudio package, which is then not installed."""
    if shutil.which("pulseaudio") and shutil.which("parec"):
        return None
    if shutil.which("pipewire-pulse"):
        return ("sound tests skipped: PipeWire provides sound here (pipewire-pulse), and the private "
                "PulseAudio server they record from conflicts with it")
    # Anywhere else scripts/install-deps installs PulseAudio: its absence is a
    # setup fault the tests must show, not a reason to skip them.
    return None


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


def window_geometry(wid):
    """(x, y, width, height) of a window, or None when it is gone."""
    geometry = xdotool("getwindowgeometry", "--shell", wid)
    values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
    if not values:
        return None
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def visible_windows():
    """Visible top-level windows: name -> (x, y, width, height)."""
    windows = {}
    for wid in xdotool("search", "--onlyvisible", "--name", ".*").split():
        name = xdotool("getwindowname", wid)
        geometry = window_geometry(wid)
        if geometry:
            windows.setdefault(name, geometry)
    return windows


def visible_window_ids():
    return set(xdotool("search", "--onlyvisible", "--name", ".*").split())


def click(x, y):
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


class ClientRun:
    """The client in a program folder of its own against the demo platform."""

    def __init__(self, out_dir, source_dir, uid, extra_env=None, before_start=None, launch_now=True):
        self.root = tempfile.mkdtemp(prefix="kestrune-e2e-")
        self.program = os.path.join(self.root, "program")
        os.makedirs(self.program)
        shutil.copy2(os.path.join(out_dir, "kestrune"), self.program)
        shutil.copytree(os.path.join(out_dir, "cef"), os.path.join(self.program, "cef"))
        shutil.copytree(os.path.join(out_dir, "resources"), os.path.join(self.program, "resources"))
        with open(os.path.join(self.program, "config.ini"), "w", encoding="utf-8") as f:
            f.write("[vopa]\nuid=%s\nfilename=demo\n" % uid)
        if before_start:
            before_start(self.program)
        self.env = self.make_environment()
        self.env.update(extra_env or {})
        self.request_log = os.path.join(self.root, "requests.log")
        open(self.request_log, "w").close()
        self.cookie_log = os.path.join(self.root, "cookies.log")
        self.demo = subprocess.Popen([sys.executable, os.path.join(source_dir, "demo", "server.py"), "--quiet",
                                      "--log", self.request_log, "--cookie-log", self.cookie_log],
                                     stdout=subprocess.PIPE, text=True)
        self.demo.stdout.readline()  # Serving.
        self.window_manager = None
        if os.environ.get("KESTRUNE_E2E_WINDOW_MANAGER") == "openbox":
            self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        self.more_clients = []
        self.client = self.launch() if launch_now else None

    def launch(self, *args):
        """Starts the client (again) with `args`; the session stops it when it ends."""
        client = subprocess.Popen([os.path.join(self.program, "kestrune"), *args], env=self.env, cwd=self.root,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.more_clients.append(client)
        return client

    def start_client(self):
        """Starts the client again, after it was stopped: same folders."""
        self.client = self.launch()

    def make_environment(self):
        env = dict(os.environ)
        home = os.path.join(self.root, "home")
        apps = os.path.join(home, ".local", "share", "applications")
        config = os.path.join(home, ".config")
        os.makedirs(apps)
        os.makedirs(config)
        self.opened = os.path.join(self.root, "opened.txt")
        recorder = os.path.join(self.root, "record-browser")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % self.opened)
        os.chmod(recorder, 0o755)
        with open(os.path.join(apps, "kestrune-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n" % recorder)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=kestrune-test-browser.desktop\n"
                    "x-scheme-handler/https=kestrune-test-browser.desktop\n")
        env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_DATA_DIRS="/usr/share", GIO_USE_VFS="local")
        # A session bus of the run's own. One shared through the display
        # would keep the accessibility bus the first run started, in that
        # run's home, which goes with it: WebKit's sandbox cannot reach it.
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, env=env).stdout.split()
        self.session_bus_pid = int(bus[1]) if len(bus) == 2 else None
        if self.session_bus_pid:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return env

    def close(self):
        for process in (*self.more_clients, self.demo, self.window_manager):
            stop(process)
        if self.session_bus_pid:
            try:
                os.kill(self.session_bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    # Reading the demo server's request log.
    def requests(self):
        with open(self.request_log, encoding="utf-8") as f:
            return [line.rstrip("\n").split(" ", 1) for line in f if " " in line]

    def cookies(self, path_pattern):
        """The Cookie header of every main-site request whose path matches, in order."""
        if not os.path.exists(self.cookie_log):
            return []
        with open(self.cookie_log, encoding="utf-8") as f:
            lines = [line.rstrip("\n").split(" ", 2) for line in f]
        return [(line + [""])[2] for line in lines
                if len(line) >= 2 and int(line[0]) == MAIN_PORT and re.search(path_pattern, line[1])]

    def paths(self, port=None):
        return [path for p, path in self.requests() if port is None or int(p) == port]

    def wait_request(self, what, pattern, count=1, timeout=60):
        return wait_for(what, lambda: len([p for p in self.paths() if re.search(pattern, p)]) >= count, timeout)

    def reports(self):
        """Every /report of the main site, as a dict of its query each."""
        return [dict(urllib.parse.parse_qsl(path.split("?", 1)[1], keep_blank_values=True))
                for path in self.paths(MAIN_PORT) if path.startswith("/report?")]

    def reported(self, key):
        return [report[key] for report in self.reports() if key in report]

    def matching(self, **match):
        """The reports holding every key=value of `match` (value None: any)."""
        return [report for report in self.reports()
                if all(k in report and (v is None or report[k] == v) for k, v in match.items())]

    def wait_report(self, what, count=1, **match):
        """The `count`th report matching `match`."""
        return wait_for(what, lambda: (lambda found: found[count - 1] if len(found) >= count else None)(
            self.matching(**match)), timeout=90)
