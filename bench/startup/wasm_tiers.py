#!/usr/bin/env python3
"""The Flash emulator's start and speed under JavaScriptCore's WebAssembly
tier settings. A measuring program, not a test.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/wasm_tiers.py build/default [--rounds 3] \
        [--seconds 10] [--loop 20000] [--variant NAME=JSC_a=1,JSC_b=0 ...]

For every round and variant, a fresh bare view (bench/startup/bare_view)
loads a page from loopback with the program folder's emulator files, in the
client's configuration, and a busy movie: every frame its ActionScript counts
to --loop and then calls the page. The page reports, in milliseconds from its
start, when the emulator's WebAssembly was compiled and instantiated and when
the movie's first frame called; then, after 5 s of warming up, the movie's
frames per second over --seconds (it asks for 120 fps, so the emulator's
speed is the limit). The variables are set for the bare view and so for its
web processes. Medians per variant.
"""
import argparse
import http.server
import os
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "flash"))
import swf  # noqa: E402
from swf import Actions  # noqa: E402

LESS2 = 0x48

PAGE = """<!doctype html><html><head><script>
// The emulator needs a language tag Intl accepts; under the C locale a bare
// view has none (the client sets its own).
Object.defineProperty(navigator, 'language', {value: 'en-US'});
Object.defineProperty(navigator, 'languages', {value: ['en-US']});
const marks = {};
const mark = (name) => { if (!(name in marks)) marks[name] = performance.now().toFixed(0); };
for (const name of ['instantiate', 'instantiateStreaming']) {
  const original = WebAssembly[name];
  WebAssembly[name] = function (...args) {
    mark('fetched');
    const result = original.apply(this, args);
    result.then(() => mark('instantiated'));
    return result;
  };
}
window.RufflePlayer = {config: {publicPath: '/runtime/', polyfills: true, autoplay: 'on', unmuteOverlay: 'hidden',
  splashScreen: false, preloader: false, warnOnUnsupportedContent: false, preferredRenderer: 'webgl',
  logLevel: 'error'}};
const ticks = [];
window.addEventListener('error', (e) => { marks.error = String(e.message); });
setTimeout(() => { if (!ticks.length) fetch('/report?' + new URLSearchParams(Object.assign({stuck: 1}, marks))); }, 60000);
window.kestruneTick = () => {
  const now = performance.now();
  if (!ticks.length) {
    mark('first_frame');
    setTimeout(() => {
      const from = ticks.length;
      const start = performance.now();
      setTimeout(() => {
        marks.fps = ((ticks.length - from) * 1000 / (performance.now() - start)).toFixed(1);
        fetch('/report?' + new URLSearchParams(marks));
      }, %(seconds)d * 1000);
    }, 5000);
  }
  ticks.push(now);
};
</script><script src="/runtime/ruffle.js"></script></head><body style="margin:0">
<embed src="/busy.swf" type="application/x-shockwave-flash" width="400" height="300" flashvars="n=%(loop)d"
  allowScriptAccess="always">
</body></html>"""


def busy_movie():
    """One frame; _root.onEnterFrame counts to n (FlashVars) and calls
    kestruneTick(). 120 fps asked."""
    body = Actions()
    body.push("i", 0).set_variable().label("top")
    body.push("i").get_variable().push("n").get_variable()._op(LESS2)
    body.not_().if_("done")
    body.push("i", "i").get_variable().push(1).add2().set_variable().jump("top")
    body.label("done")
    body.push("kestruneTick", 1).push("flash").get_variable().push("external").get_member()
    body.push("ExternalInterface").get_member().push("call").call_method().pop()
    frame = Actions()
    frame.push("_root").get_variable().push("onEnterFrame").define_function("", [], body).set_member()
    tags = [swf.file_attributes(), swf.set_background_color(0x203040), swf.do_action(frame), swf.show_frame(),
            swf.end()]
    return swf.movie(tags, 400, 300, 120, frame_count=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--loop", type=int, default=20000)
    parser.add_argument("--variant", action="append", default=[],
                        help="NAME=VAR=VALUE,VAR=VALUE (JSC_ variables for the web processes)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    folder = os.path.join(build, "out", "cef", "PepperFlash")
    movie = busy_movie()
    page = (PAGE % {"seconds": args.seconds, "loop": args.loop}).encode()
    reports = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            path = urllib.parse.urlsplit(self.path).path
            if path == "/report":
                reports.append(dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query)))
                data, ctype = b"ok", "text/plain"
            elif path == "/":
                data, ctype = page, "text/html"
            elif path == "/busy.swf":
                data, ctype = movie, "application/x-shockwave-flash"
            else:
                name = os.path.basename(path)
                ctype = {".wasm": "application/wasm", ".js": "text/javascript"}.get(os.path.splitext(name)[1])
                try:
                    with open(os.path.join(folder, name), "rb") as f:
                        data = f.read()
                except OSError:
                    self.send_error(404)
                    return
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
    keys = ("instantiated", "first_frame", "fps")
    results = {name: {k: [] for k in keys} for name, _ in variants}
    scratch = tempfile.mkdtemp(prefix="kestrune-wasm-bench-")
    try:
        for n in range(args.rounds):
            for name, settings in (variants if n % 2 == 0 else list(reversed(variants))):
                before = len(reports)
                data = os.path.join(scratch, "data")
                shutil.rmtree(data, ignore_errors=True)
                process = subprocess.Popen([os.path.join(build, "bench", "startup", "bare_view"), address, data],
                                           env=dict(os.environ, **settings), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True)
                end = time.monotonic() + 70 + args.seconds
                while len(reports) == before and time.monotonic() < end:
                    time.sleep(0.05)
                os.killpg(process.pid, signal.SIGTERM)
                process.wait()
                if len(reports) > before and "stuck" in reports[-1]:
                    print("round %d %-14s stuck: %s" % (n + 1, name, reports[-1]), flush=True)
                elif len(reports) > before:
                    for k in keys:
                        results[name][k].append(float(reports[-1][k]))
                    print("round %d %-14s %s" % (n + 1, name, reports[-1]), flush=True)
                else:
                    print("round %d %-14s no report" % (n + 1, name), flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n| Variant | WebAssembly instantiated | First frame | Busy movie |")
    print("|---|---|---|---|")
    for name, settings in variants:
        r = results[name]
        if not r["fps"]:
            print("| %s | — | — | — |" % name)
            continue
        print("| %s %s | %.0f ms | %.0f ms | %.1f fps |" % (
            name, " ".join("`%s=%s`" % kv for kv in settings.items()), statistics.median(r["instantiated"]),
            statistics.median(r["first_frame"]), statistics.median(r["fps"])))


if __name__ == "__main__":
    main()
