#!/usr/bin/env python3
"""The demo game platform, served on loopback.

Three small sites stand in for the platform's: the main site (access page,
customer service, new-server page, the game page, the Flash pages of
flash/pages.py), the game's own site (pages
under /wd/ that the client keeps, others it refuses) and the payment site.
Beside them runs the game's socket server (game_socket_server.py), which the
Flash game reaches through the client's socket relay.
Standard library only. Hosts and ports match the client's default build.
"""
import argparse
import html
import http.server
import os
import socketserver
import sys
import threading
import urllib.parse
import uuid
from http.cookies import CookieError, SimpleCookie

from flash import pages as flash_pages

import game_socket_server

HERE = os.path.dirname(os.path.abspath(__file__))
HOST = "127.0.0.1"
MAIN_PORT, GAME_PORT, PAY_PORT = 8631, 8632, 8633
# The access page gives every new visitor this cookie for 30 days: a client
# that keeps its cookies sends it again after a restart.
VISITOR_COOKIE = "kestrune_visitor"
VISITOR_MAX_AGE = 30 * 24 * 3600


def main_url(path):
    return "http://%s:%d%s" % (HOST, MAIN_PORT, path)


def game_url(path):
    return "http://%s:%d%s" % (HOST, GAME_PORT, path)


def pay_url(path):
    return "http://%s:%d%s" % (HOST, PAY_PORT, path)


# The game page's address carries its title after "|": the server name and
# the game name, percent-encoded UTF-8.
GAME_ADDRESS = main_url("/game/play/?m=game&sid=1|%s|%s" % (
    urllib.parse.quote("风暴一区"), urllib.parse.quote("Kestrune")))
FLASH_GAME_ADDRESS = main_url("/game/flash/?m=game&sid=2|%s|%s" % (
    urllib.parse.quote("风暴二区"), urllib.parse.quote("Kestrune Flash")))
# The recovery test pages (game pages, so the login window hands them to the
# game window): "probe" reports each load and has a ShowMessageBox button,
# "crash" is the same page for a test that kills its web process on every
# load, "hang" runs an endless script loop once it has loaded.
def recovery_address(mode):
    return main_url("/game/recovery/?m=game&mode=%s&sid=9|%s|%s" % (
        mode, urllib.parse.quote("恢复测试"), urllib.parse.quote("Kestrune")))


RECOVERY_MODES = ("probe", "crash", "hang")
# Folder of the third-party Flash movie that scripts/fetch-test-movies extracts.
THIRDPARTY_DIR = os.environ.get("KESTRUNE_THIRDPARTY_DIR") or os.path.join(
    os.path.dirname(HERE), ".cache", "thirdparty-movies")


def page(title, body, script=""):
    return ("<!doctype html><html><head><meta charset='utf-8'><title>%s</title>"
            "<link rel='stylesheet' href='%s'></head><body>%s<script>%s</script></body></html>"
            % (html.escape(title), main_url("/static/style.css"), body, script))


# With "autoplay" in the address, or inside the uid as "UID&autoplay=STEPS"
# (the end-to-end tests put it in the player's config.ini, whose values the
# client percent-encodes), the page reports where its links
# are and then follows the named links one after another, reporting each step
# to /report. A refused link leaves the page where it was, so the next step
# still runs; one that is allowed ends the script.
AUTOPLAY_SCRIPT = """
const report = (what) => fetch('/report?' + what).catch(() => {});
const params = new URLSearchParams(location.search);
addEventListener('load', () => {
  const rects = [...document.querySelectorAll('a, button')].map((e) => {
    const r = e.getBoundingClientRect();
    return e.id + ':' + Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);
  });
  report('layout=' + encodeURIComponent(rects.join(';')));
  // Once per browsing session: a reload of the page does not replay it.
  const played = sessionStorage.getItem('autoplayed');
  sessionStorage.setItem('autoplayed', '1');
  const autoplay = params.get('autoplay') || new URLSearchParams(params.get('uid') || '').get('autoplay') || '';
  const steps = played ? [] : autoplay.split(',').filter((s) => s);
  let i = 0;
  const next = () => {
    if (i >= steps.length) { report('done=1'); return; }
    const id = steps[i++];
    report('step=' + id);
    document.getElementById(id).click();
    setTimeout(next, 400);
  };
  if (steps.length) setTimeout(next, 300);
});
"""


def access_page(query):
    uid = query.get("uid", [""])[0]
    suid = query.get("suid", [""])[0]
    links = [
        ("进入游戏 · Enter the game", GAME_ADDRESS, "", "primary", "enter-game"),
        ("进入Flash游戏 · Flash game", FLASH_GAME_ADDRESS, "", "primary", "enter-flash-game"),
        ("Flash 样例 · Third-party Flash, then a movie that leads to the Flash game", main_url(
            "/flash/thirdparty/?next=" + urllib.parse.quote("/flash/movie/?name=kestrune-silent.swf", safe="")),
         "", "", "thirdparty"),
        ("充值 · Payment", pay_url("/pay/?uid=" + urllib.parse.quote(uid)), "", "", "payment"),
        ("客服 · Customer service", main_url("/kefu/"), "", "", "kefu"),
        ("新服 · New server", main_url("/mg/s/new_server/"), "", "", "new-server"),
        ("攻略 · Guides (game site)", game_url("/wd/guide.html"), "", "", "guide"),
        ("论坛 · Forum (game site)", game_url("/forum/"), "", "", "forum"),
        ("公告 · News (new window)", main_url("/news/"), "_blank", "", "news"),
    ]
    items = "".join(
        "<li><a id='%s' class='%s' href='%s'%s>%s</a></li>" % (
            ident, cls, html.escape(href, quote=True),
            " target='%s'" % target if target else "", html.escape(text))
        for text, href, target, cls, ident in links)
    # Links for the autoplay steps of the recovery tests only.
    items += "".join("<li hidden><a id='%s-game' href='%s'>%s</a></li>" % (
        mode, html.escape(recovery_address(mode), quote=True), mode) for mode in RECOVERY_MODES)
    body = ("<main class='card'><h1>Kestrune</h1>"
            "<p class='who'>玩家 ID: <b id='uid'>%s</b> <span id='suid'>%s</span></p>"
            "<ul class='links'>%s</ul>"
            "<button id='notice'>ShowMessageBox</button> <span id='reply'></span>"
            "</main>" % (html.escape(uid), html.escape(suid), items))
    script = AUTOPLAY_SCRIPT + """
document.getElementById('notice').onclick = () => {
  if (!window.DedEreZudAzozudid) { document.getElementById('reply').textContent = 'no bridge'; return; }
  DedEreZudAzozudid.call('ShowMessageBox', '欢迎回来, Kestrune!', (error, result) => {
    document.getElementById('reply').textContent = (error ? 'error ' : '') + JSON.stringify(result);
    report('reply=' + encodeURIComponent(JSON.stringify(result)) + '&error=' + error);
    document.title = 'reply:' + JSON.stringify(result);
  });
};"""
    return page("Kestrune · 登录", body, script)


RECOVERY_SCRIPT = """
const report = (what) => fetch('/report?' + what).catch(() => {});
const mode = new URLSearchParams(location.search).get('mode');
const button = document.getElementById('notice');
const r = button.getBoundingClientRect();
report('recovery=loaded&mode=' + mode + '&notice=' + Math.round(r.left + r.width / 2) + ',' +
       Math.round(r.top + r.height / 2));
button.onclick = () => DedEreZudAzozudid.call('ShowMessageBox', '恢复测试', (error, result) =>
  report('recovery=reply&reply=' + encodeURIComponent(JSON.stringify(result)) + '&error=' + error));
// Once per browsing session, so that the reloaded page answers again.
if (mode === 'hang' && !sessionStorage.getItem('hung')) {
  sessionStorage.setItem('hung', '1');
  setTimeout(() => { report('recovery=looping'); for (;;) {} }, 500);
}
"""


def recovery_page():
    # The button keeps clear of the window's centre, where toasts appear.
    body = ("<button id='notice' style='position:fixed;left:24px;top:24px;width:220px;height:60px'>"
            "ShowMessageBox</button><main class='card'><h1>恢复测试 · Recovery</h1></main>")
    return page("Kestrune · 恢复测试", body, RECOVERY_SCRIPT)


def simple_page(title, text):
    return page(title, "<main class='card'><h1>%s</h1><p>%s</p></main>" % (
        html.escape(title), html.escape(text)))


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "KestruneDemo/1.0"
    quiet = False
    request_log = None  # File that gets "port path" per request, for tests.
    thirdparty_dir = THIRDPARTY_DIR
    cookie_log = None  # File that gets "port path cookies" per request, for tests.
    log_lock = threading.Lock()

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("demo: " + fmt % args + "\n")

    def send_text(self, text, ctype="text/html; charset=utf-8", status=200, cookie=None):
        data = text.encode("utf-8") if isinstance(text, str) else text
        self.send_response(status)
        if cookie:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def record(self):
        port = self.server.server_address[1]
        with self.log_lock:
            if self.request_log:
                with open(self.request_log, "a", encoding="utf-8") as f:
                    f.write("%d %s\n" % (port, self.path))
            if self.cookie_log:
                with open(self.cookie_log, "a", encoding="utf-8") as f:
                    f.write("%d %s %s\n" % (port, self.path, self.headers.get("Cookie", "")))

    def visitor_cookie(self):
        """A Set-Cookie value for a visitor who has none yet."""
        cookies = SimpleCookie()
        try:
            cookies.load(self.headers.get("Cookie", ""))
        except CookieError:
            pass
        if VISITOR_COOKIE in cookies:
            return None
        return "%s=%s; Max-Age=%d; Path=/; HttpOnly; SameSite=Lax" % (
            VISITOR_COOKIE, uuid.uuid4().hex, VISITOR_MAX_AGE)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        port = self.server.server_address[1]
        if not url.path.startswith("/static/"):
            self.record()
        if url.path == "/report":
            return self.send_text("ok", "text/plain")
        if url.path == "/static/style.css":
            with open(os.path.join(HERE, "style.css"), "rb") as f:
                return self.send_text(f.read(), "text/css")
        if url.path == "/static/game.js":
            with open(os.path.join(HERE, "game.js"), "rb") as f:
                return self.send_text(f.read(), "application/javascript")
        if port == MAIN_PORT and flash_pages.respond(self, url.path, query, GAME_ADDRESS,
                                                     FLASH_GAME_ADDRESS, self.thirdparty_dir,
                                                     game_url("/static/flash/" + flash_pages.ASSET)):
            return None
        if port == PAY_PORT:
            return self.send_text(simple_page("Payment", "The client never shows this page."))
        if port == GAME_PORT:
            if flash_pages.respond_asset(self, url.path):
                return None
            if url.path.startswith("/wd/"):
                return self.send_text(simple_page("Kestrune guide", "A game-site page the client keeps."))
            return self.send_text(simple_page("Forum", "The client refuses this page."))
        if url.path == "/game/s/wdAccess/":
            return self.send_text(access_page(query), cookie=self.visitor_cookie())
        if url.path == "/game/recovery/":
            return self.send_text(recovery_page())
        if url.path == "/game/play/":
            with open(os.path.join(HERE, "game.html"), "rb") as f:
                return self.send_text(f.read())
        if url.path.startswith("/kefu/"):
            return self.send_text(simple_page("Customer service", "The client refuses this page."))
        if url.path.startswith("/mg/s/new_server/"):
            return self.send_text(simple_page("New server", "The client refuses this page."))
        if url.path == "/news/":
            return self.send_text(simple_page("News", "Patch 1.0: the storm has arrived."))
        if url.path == "/":
            return self.redirect("/game/s/wdAccess/?name=vopa&uid=&suid=")
        return self.send_text(simple_page("Not found", self.path), status=404)

    def redirect(self, where):
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(ports):
    servers = [Server((HOST, p), Handler) for p in ports]
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers]
    for t in threads:
        t.start()
    return servers


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--log", help="append every request as 'port path' to this file")
    parser.add_argument("--thirdparty-dir", default=THIRDPARTY_DIR,
                        help="folder of the third-party Flash movie (scripts/fetch-test-movies; "
                             "environment: KESTRUNE_THIRDPARTY_DIR)")
    parser.add_argument("--cookie-log", help="append every request as 'port path cookies' to this file")
    args = parser.parse_args()
    Handler.quiet = args.quiet
    Handler.request_log = args.log
    Handler.thirdparty_dir = args.thirdparty_dir
    Handler.cookie_log = args.cookie_log
    servers = serve([MAIN_PORT, GAME_PORT, PAY_PORT])
    servers.append(game_socket_server.serve(quiet=args.quiet))
    print("demo platform on %s" % main_url("/game/s/wdAccess/?name=vopa"), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    for s in servers:
        s.shutdown()


if __name__ == "__main__":
    main()
