"""A headless Wayland compositor of the test's own (Debian's weston), as a
Wayland desktop session runs one: its socket in a private XDG_RUNTIME_DIR.
"""
import os
import shutil
import subprocess
import tempfile
import time


class HeadlessWeston:
    def __init__(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="kestrune-wayland-")
        os.chmod(self.runtime_dir, 0o700)
        self.socket = "wayland-kestrune-test"
        self.log = os.path.join(self.runtime_dir, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("DISPLAY", None)  # Its own output, not a window on the X server.
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + self.socket, "--idle-time=0",
             "--no-config", "--log=" + self.log], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not os.path.exists(os.path.join(self.runtime_dir, self.socket)):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("weston did not start: " + self.read_log())
            time.sleep(0.1)

    def environment(self):
        """What a Wayland session puts in its programs' environment."""
        return {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime_dir, "XDG_SESSION_TYPE": "wayland"}

    def read_log(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
