#!/usr/bin/env python3
"""How long WebKit takes to compile each of the Flash emulator's two
WebAssembly builds, with JavaScriptCore's default tiers and with the tier
settings given as JSC_* variables. A measuring program, not a test.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/wasm_compile.py build/default [--rounds 5] \
        [--variant NAME=JSC_a=1,JSC_b=0 ...]

For every round and variant, a fresh bare view (bench/startup/bare_view)
loads a page from loopback that compiles both modules from the program
folder's files (WebAssembly.compileStreaming, as the emulator does) and
reports the milliseconds each took (the order of the two alternates); the variables are set for the bare view
and so for its web processes. Medians per variant and build.
"""
import argparse
import http.server
import os
import shutil
import signal
import socketserver
import statistics
import subprocess
import tempfile
import threading
import time
import urllib.parse

PAGE = """<!doctype html><html><body><script>
(async () => {
  // Every other round the other build goes first: the first compile of a
  // process may pay for warming up.
  const names = location.search === '?reverse' ? %s.reverse() : %s;
  const times = [];
  for (const name of names) {
    const start = performance.now();
    try {
      await WebAssembly.compileStreaming(fetch(name));
      times.push(name + '=' + (performance.now() - start).toFixed(0));
    } catch (e) { times.push(name + '=error'); }
  }
  fetch('/report?' + times.join('&'));
})();
</script></body></html>"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--variant", action="append", default=[],
                        help="NAME=VAR=VALUE,VAR=VALUE (JSC_ variables for the web processes)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    folder = os.path.join(build, "out", "cef", "PepperFlash")
    wasm = sorted(name for name in os.listdir(folder) if name.endswith(".wasm"))
    reports = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            path = urllib.parse.urlsplit(self.path)
            if path.path == "/report":
                reports.append(dict(urllib.parse.parse_qsl(path.query)))
                data, ctype = b"ok", "text/plain"
            elif path.path == "/":
                data, ctype = (PAGE % (repr(wasm), repr(wasm))).encode(), "text/html"
            else:
                with open(os.path.join(folder, os.path.basename(path.path)), "rb") as f:
                    data, ctype = f.read(), "application/wasm"
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    variants = [("default", {})]
    for text in args.variant:
        name, _, settings = text.partition("=")
        variants.append((name, dict(item.split("=", 1) for item in settings.split(",") if item)))
    sizes = {name: os.path.getsize(os.path.join(folder, name)) / 1e6 for name in wasm}
    results = {name: {w: [] for w in wasm} for name, _ in variants}
    scratch = tempfile.mkdtemp(prefix="kestrune-wasm-bench-")
    try:
        for n in range(args.rounds):
            for name, settings in (variants if n % 2 == 0 else list(reversed(variants))):
                before = len(reports)
                data = os.path.join(scratch, "data")
                shutil.rmtree(data, ignore_errors=True)
                page = address + ("?reverse" if n % 2 else "")
                process = subprocess.Popen([os.path.join(build, "bench", "startup", "bare_view"), page, data],
                                           env=dict(os.environ, **settings), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True)
                end = time.monotonic() + 120
                while len(reports) == before and time.monotonic() < end:
                    time.sleep(0.01)
                os.killpg(process.pid, signal.SIGTERM)
                process.wait()
                if len(reports) > before:
                    for w in wasm:
                        value = reports[-1].get(w, "error")
                        if value != "error":
                            results[name][w].append(float(value))
                    print("round %d %-12s %s" % (n + 1, name, reports[-1]), flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n| Variant | " + " | ".join("%s (%.1f MB)" % (w, sizes[w]) for w in wasm) + " |")
    print("|---|" + "---|" * len(wasm))
    for name, settings in variants:
        print("| %s %s | %s |" % (name, " ".join("%s=%s" % kv for kv in settings.items()), " | ".join(
            "%.0f ms" % statistics.median(results[name][w]) if results[name][w] else "—" for w in wasm)))


if __name__ == "__main__":
    main()
