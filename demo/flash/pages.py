"""The demo platform's Flash pages and the movies they embed.

Routes on the main site (see `respond`):
  /game/flash/           the Flash game page (its address carries m=game); the
                         movie's game button leads to the HTML5 game
  /flash/movie/?name=N   one of our generated movies on a page that is no game
                         address, so the login window keeps it; its game button
                         leads to the Flash game
  /flash/thirdparty/     a third-party movie (SoundManager 2, fetched by
                         scripts/fetch-test-movies) driven through ExternalInterface
  /static/flash/N        our movies, made by make_movies.py on first request
  /static/thirdparty/N   files of the third-party folder

On the game host (`respond_asset`), with no CORS headers as old resource hosts
send them:
  /static/flash/asset.png  the asset the Flash game loads from this second site

Every page reports what happens to /report (the request log is what the
end-to-end tests read): "flash=..." from our movie, "thirdparty=..." from the
third-party one. Movies are embedded inline as <object> so that the page's
Flash emulator replaces the element before the page script looks it up.
"""
import html
import json
import os
import threading
import urllib.parse

from . import make_movies

SWF_TYPE = "application/x-shockwave-flash"
THIRDPARTY_MOVIE = "soundmanager2_flash9.swf"

_movies = None
_movies_lock = threading.Lock()


def movies():
    """File name -> bytes of our movies, made once."""
    global _movies
    with _movies_lock:
        if _movies is None:
            _movies = make_movies.movies()
        return _movies


# Stage geometry the page needs to find the movie's buttons on screen.
_BUTTON_BOXES = ", ".join("%s: [%d, %d, %d, %d]" % ((name,) + box) for name, _, box in make_movies.BUTTONS)

FLASH_SCRIPT = """
const report = (what) => fetch('/report?' + what).catch(() => {});
const movie = () => document.getElementById('movie');
const STAGE = [%(width)d, %(height)d];
const BUTTONS = {%(buttons)s};

// The movie is scaled into its element keeping its proportions (showAll) and
// centred: the element's rect and the stage give each button's centre.
function layout() {
  const r = movie().getBoundingClientRect();
  const s = Math.min(r.width / STAGE[0], r.height / STAGE[1]);
  const x0 = r.left + (r.width - STAGE[0] * s) / 2, y0 = r.top + (r.height - STAGE[1] * s) / 2;
  const at = (b) => Math.round(x0 + (b[0] + b[2]) / 2 * s) + ',' + Math.round(y0 + (b[1] + b[3]) / 2 * s);
  let text = 'rect=' + [r.left, r.top, r.width, r.height].map(Math.round).join(',') + '&scale=' + s.toFixed(4) +
             '&dpr=' + devicePixelRatio + '&inner=' + innerWidth + ',' + innerHeight;
  // The emulator's drawing surface, in device pixels.
  const canvas = movie().shadowRoot ? movie().shadowRoot.querySelector('canvas') : null;
  if (canvas) text += '&canvas=' + canvas.width + ',' + canvas.height;
  for (const name in BUTTONS) text += '&' + name + '=' + at(BUTTONS[name]);
  return text;
}

window.kestruneFlashReady = (frame) => {
  report('flash=ready&frame=' + encodeURIComponent(frame));
  report('flash=layout&' + layout());
  // Call the movie back once its own call has returned.
  setTimeout(() => {
    let reply;
    try { reply = movie().kestrunePing('page'); } catch (e) { reply = 'error:' + e; }
    report('flash=ping&reply=' + encodeURIComponent(String(reply)));
  }, 0);
};

window.kestruneFlashButton = (name) => {
  report('flash=button&name=' + encodeURIComponent(name));
  if (name !== 'notice') return;
  if (!window.DedEreZudAzozudid) { report('flash=notice&error=no-bridge'); return; }
  DedEreZudAzozudid.call('ShowMessageBox', '来自Flash的消息', (error, result) => {
    report('flash=notice&error=' + error + '&reply=' + encodeURIComponent(JSON.stringify(result)));
  });
};

window.kestruneKey = (code) => report('flash=key&code=' + encodeURIComponent(code));
window.kestruneTyped = (text) => report('flash=typed&text=' + encodeURIComponent(text));
window.kestruneSaved = (runs) => report('flash=saved&runs=' + encodeURIComponent(runs));
window.kestruneSocketStatus = (status) => report('flash=socket-status&status=' + encodeURIComponent(status));
window.kestruneSocketData = (data) => report('flash=socket&data=' + encodeURIComponent(data));

// Every key the page gets, and who had the focus: the client keeps its own
// keys (zoom, reload, screenshot, mute) from the page and the movie.
addEventListener('keydown', (e) => report('flash=pagekey&key=' + encodeURIComponent(e.key) + '&ctrl=' + e.ctrlKey +
  '&focus=' + encodeURIComponent(document.activeElement ? document.activeElement.tagName : '')), true);
let resized = 0;
addEventListener('resize', () => {
  clearTimeout(resized);
  resized = setTimeout(() => report('flash=layout&' + layout()), 300);
});
""" % {"width": make_movies.WIDTH, "height": make_movies.HEIGHT, "buttons": _BUTTON_BOXES}

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>%(title)s</title>
<style>
html, body { margin: 0; height: 100%%; background: #10233D; overflow: hidden; }
#movie { display: block; width: 100%%; height: 100%%; }
.noflash { color: #e8e4d8; font: 16px "WenQuanYi Zen Hei", sans-serif; text-align: center; padding-top: 20%%; }
</style></head>
<body>
%(object)s
<script>%(script)s</script>
</body></html>
"""


def movie_object(data, flash_vars="", width="100%", height="100%"):
    """Inline <object> markup as the platform's pages write it for the plug-in."""
    params = [("movie", data), ("quality", "high"), ("allowScriptAccess", "always"),
              ("allowFullScreen", "true")]
    if flash_vars:
        params.append(("FlashVars", flash_vars))
    return ("<object id='movie' type='%s' data='%s' width='%s' height='%s'>%s"
            "<p class='noflash'>此页面需要 Flash 播放器 · This page needs Flash</p></object>" % (
                SWF_TYPE, html.escape(data, quote=True), width, height,
                "".join("<param name='%s' value='%s'>" % (n, html.escape(v, quote=True))
                        for n, v in params)))


def flash_page(title, movie_name, game_address, asset_address=""):
    flash_vars = "gameAddress=" + urllib.parse.quote(game_address, safe="")
    if asset_address:
        flash_vars += "&assetUrl=" + urllib.parse.quote(asset_address, safe="")
    return PAGE % {"title": html.escape(title),
                   "object": movie_object("/static/flash/" + movie_name, flash_vars),
                   "script": FLASH_SCRIPT}


# SoundManager 2's movie calls soundManager._setSandboxType(type) and
# soundManager._externalInterfaceOK(version) once it has added its callbacks,
# and soundManager.sounds[id]._onload(ok) etc. for each sound. This stub takes
# the place of the library, then calls the movie's callbacks as the library
# does: _externalInterfaceTest, _getMemoryUse, _createSound and _load (of a
# missing file, which the movie answers with _onload(0)).
THIRDPARTY_SCRIPT = """
const report = (what) => fetch('/report?' + what).catch(() => {});
const movie = () => document.getElementById('movie');
const MISSING = '/flash/thirdparty/no-such-sound.mp3';
const step = (what, call) => {
  try { report('thirdparty=' + what + '&result=' + encodeURIComponent(String(call()))); }
  catch (e) { report('thirdparty=' + what + '&error=' + encodeURIComponent(String(e))); }
};
const ignore = () => {};
window.soundManager = {
  sounds: {},
  _setSandboxType: (type) => report('thirdparty=sandbox&type=' + encodeURIComponent(type)),
  _externalInterfaceOK: (version) => {
    report('thirdparty=ready&version=' + encodeURIComponent(version));
    setTimeout(drive, 0);
  },
  _writeDebug: ignore,
};
function drive() {
  step('test', () => movie()._externalInterfaceTest(false));
  step('memory', () => movie()._getMemoryUse());
  soundManager.sounds.probe = {
    _onload: (ok) => { report('thirdparty=onload&success=' + ok); goNext(); },
    _onfailure: ignore, _whileloading: ignore, _whileplaying: ignore, _onbufferchange: ignore,
    _onconnect: ignore, _ondataerror: ignore, _onmetadata: ignore, _oncaptiondata: ignore,
    _onid3: ignore, _onfinish: ignore, _onwarning: ignore,
  };
  step('create', () => movie()._createSound('probe', MISSING, false, false, false, false, false, 1,
                                            null, null, false, true, false, false));
  step('load', () => movie()._load('probe', MISSING, false, false, 1, false, false));
}
"""

# With ?next=ADDRESS the page goes on there once the movie has answered (or
# at once without a movie), so a test can chain it before another page.
NEXT_SCRIPT = """
const NEXT = %s;
function goNext() { if (NEXT) setTimeout(() => { location.href = NEXT; }, 500); }
"""


def thirdparty_page(available, next_address=""):
    next_script = NEXT_SCRIPT % json.dumps(next_address).replace("<", "\\u003c")
    if not available:
        body = "<p class='noflash'>No third-party movie: run scripts/fetch-test-movies</p>"
        script = next_script + "fetch('/report?thirdparty=missing').finally(goNext);"
        return PAGE % {"title": "Third-party Flash", "object": body, "script": script}
    return PAGE % {"title": "Third-party Flash",
                   "object": movie_object("/static/thirdparty/" + THIRDPARTY_MOVIE, width="400",
                                          height="300"),
                   "script": next_script + THIRDPARTY_SCRIPT}


def _content_type(name):
    if name.endswith(".swf"):
        return SWF_TYPE
    return "text/plain; charset=utf-8" if name.endswith(".txt") else "application/octet-stream"


def _thirdparty_file(folder, name):
    """Bytes of a plain file directly inside `folder`, or None."""
    if not folder or not name or name.startswith(".") or "/" in name or "\\" in name:
        return None
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


ASSET = "asset.png"


def respond_asset(handler, path):
    """The game host's part: the Flash game's asset. False for other paths."""
    if path != "/static/flash/" + ASSET:
        return False
    handler.send_text(movies()[ASSET], "image/png")
    return True


def respond(handler, path, query, game_address, flash_game_address, thirdparty_dir, asset_address=""):
    """Answers a Flash route through `handler.send_text`; False when `path`
    is none of them. `asset_address`: where the game's asset lies."""
    if path == "/game/flash/":
        handler.send_text(flash_page("Kestrune Flash", "kestrune.swf", game_address, asset_address))
    elif path == "/flash/movie/":
        name = query.get("name", ["kestrune.swf"])[0]
        if name not in movies():
            return False
        handler.send_text(flash_page("Kestrune Flash · " + name, name, flash_game_address))
    elif path == "/flash/thirdparty/":
        next_address = query.get("next", [""])[0]
        if not next_address.startswith("/"):
            next_address = ""  # only pages of this site
        handler.send_text(thirdparty_page(_thirdparty_file(thirdparty_dir, THIRDPARTY_MOVIE) is not None,
                                          next_address))
    elif path.startswith("/static/flash/") and path[len("/static/flash/"):] in movies():
        handler.send_text(movies()[path[len("/static/flash/"):]], SWF_TYPE)
    elif path.startswith("/static/thirdparty/"):
        name = path[len("/static/thirdparty/"):]
        data = _thirdparty_file(thirdparty_dir, name)
        if data is None:
            return False
        handler.send_text(data, _content_type(name))
    else:
        return False
    return True
