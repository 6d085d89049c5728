#!/usr/bin/env python3
"""Writes the demo platform's Flash movies into OUTDIR (same bytes every run).

kestrune.swf is the demo Flash game (800x500 px, 30 fps, one main frame):
  - background #10233D; sky #2E86DE (0,0)-(800,380); ground #27AE60 (0,380)-(800,500)
  - an orange #F39C12 60x60 square in a looping 60-frame sprite, moving from
    x=0 to x=740 and back at y=150..210
  - a 440 Hz sine (amplitude 0.4, 44.1 kHz mono 16-bit, 1 s) looping 65535 times
  - frame 1: ExternalInterface.addCallback("kestrunePing", null, x => "pong:" + x),
    then ExternalInterface.call("kestruneFlashReady", "frame1"); an XMLSocket to
    127.0.0.1:8634 that sends "hello" once connected and shows each message in
    the text field bound to `socketText`, passing it to kestruneSocketData(d);
    once connected it sends "tick" every 500 ms (the game's heartbeat);
    kestruneSocketStatus("connected" | "connect failed" | "closed")
  - buttons (white; under the mouse and pressed #FFE08A; label #10233D), each calling
    kestruneFlashButton(name) on release:
      notice     (40,400)-(240,460)
      fullscreen (280,400)-(480,460): toggles Stage.displayState fullScreen/normal
      game       (520,20)-(780,70): getURL(gameAddress, "_self"), gameAddress from FlashVars
  - the `socketText` field at (520,400)-(790,460), white with a border
  - the label "风暴二区 · Flash" (#FFFFFF, 28 px) at (40,20)-(500,70) in the device
    font "宋体" (no glyphs in the movie: the system's fonts draw it)
  - an asset of another site: when FlashVars give `assetUrl`, the clip "asset"
    at (720,300) loads it (the demo's is a 48x48 #FFD700 PNG on the game host)
  - its saved settings: SharedObject "kestrune" counts the runs and passes the
    count to kestruneSaved(runs)

Broken movies for the error paths: broken-truncated.swf (the first 40% of
kestrune.swf, header length unchanged), broken-zlib.swf ("CWS" header and a
body that is no zlib stream) and notflash.swf (a PNG image).
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_movies  # noqa: E402
import plugin_movies  # noqa: E402
import swf  # noqa: E402
from swf import Actions, Register  # noqa: E402

WIDTH, HEIGHT, FPS = 800, 500, 30
BACKGROUND, SKY, GROUND, SQUARE = 0x10233D, 0x2E86DE, 0x27AE60, 0xF39C12
BUTTON, BUTTON_HOVER, LABEL = 0xFFFFFF, 0xFFE08A, 0x10233D
SOCKET_HOST, SOCKET_PORT = "127.0.0.1", 8634
HEARTBEAT_MS = 500

# Button name, label, rectangle (x0, y0, x1, y1).
BUTTONS = [
    ("notice", "NOTICE", (40, 400, 240, 460)),
    ("fullscreen", "FULL SCREEN", (280, 400, 480, 460)),
    ("game", "ENTER GAME", (520, 20, 780, 70)),
]
SOCKET_FIELD = (520, 400, 790, 460)

# Character ids.
SKY_ID, GROUND_ID, SQUARE_ID, SPRITE_ID, FONT_ID, SOUND_ID, FIELD_ID = range(1, 8)
FIRST_BUTTON_ID = 10  # each button takes four ids: shape, hover shape, label, button
TITLE_FONT_ID, TITLE_ID = 30, 31
TITLE, TITLE_FONT, TITLE_BOX = "风暴二区 · Flash", "宋体", (40, 20, 500, 70)
ASSET_DEPTH, ASSET_AT = 30, (720, 300)
ASSET_SIZE, ASSET_COLOR = 48, (0xFF, 0xD7, 0x00)


# ---------------------------------------------------------- action snippets

def external_interface(a):
    """Leaves flash.external.ExternalInterface on the stack."""
    return a.push("flash").get_variable().push("external").get_member() \
        .push("ExternalInterface").get_member()


def call_page(a, function, *args):
    """ExternalInterface.call(function, args...), result dropped. `args`
    are push values; a Register passes the register's value."""
    a.push(*reversed(args)).push(function, len(args) + 1)
    external_interface(a)
    return a.push("call").call_method().pop()


def set_socket_text(a, value):
    return a.push("socketText", value).set_variable()


def ping_callback():
    """function (x) { return "pong:" + x; } with x in register 1."""
    return Actions().push("pong:", Register(1)).add2().ret()


def on_connect():
    """function (ok): send "hello" when connected, else say it failed."""
    a = Actions().push("ok").get_variable().if_("connected")
    set_socket_text(a, "connect failed")
    call_page(a, "kestruneSocketStatus", "connect failed")
    a.jump("done").label("connected")
    set_socket_text(a, "connected")
    call_page(a, "kestruneSocketStatus", "connected")
    a.push("hello", 1, "s").get_variable().push("send").call_method().pop()
    # The game's heartbeat: "tick" every HEARTBEAT_MS, answered by the server.
    tick = Actions().push("tick", 1, "s").get_variable().push("send").call_method().pop()
    a.push(HEARTBEAT_MS).define_function("", [], tick).push(2, "setInterval").call_function().pop()
    return a.label("done")


def on_data():
    """function (d): show the message and pass it to the page."""
    a = Actions().push("socketText", "d").get_variable().set_variable()
    a.push("d").get_variable().push("kestruneSocketData", 2)
    external_interface(a)
    return a.push("call").call_method().pop()


def on_close():
    a = Actions()
    set_socket_text(a, "closed")
    return call_page(a, "kestruneSocketStatus", "closed")


def socket_handler(a, event, params, body):
    """s[event] = function (params) { body }"""
    a.push("s").get_variable().push(event)
    return a.define_function("", params, body).set_member()


def frame1_actions():
    a = Actions()
    # ExternalInterface.addCallback("kestrunePing", null, function (x) {...})
    a.define_function2("", [(1, "x")], ping_callback(), registers=2)
    a.push(None, "kestrunePing", 3)
    external_interface(a)
    a.push("addCallback").call_method().pop()
    call_page(a, "kestruneFlashReady", "frame1")
    # s = new XMLSocket(); handlers; s.connect(host, port)
    set_socket_text(a, "connecting...")
    a.push("s", 0, "XMLSocket").new_object().set_variable()
    socket_handler(a, "onConnect", ["ok"], on_connect())
    socket_handler(a, "onData", ["d"], on_data())
    socket_handler(a, "onClose", [], on_close())
    a.push(SOCKET_PORT, SOCKET_HOST, 2, "s").get_variable().push("connect").call_method().pop()
    load_asset(a)
    return count_runs(a)


def load_asset(a):
    """if (assetUrl) { _root.createEmptyMovieClip("asset", depth) at ASSET_AT; asset.loadMovie(assetUrl) }"""
    a.push("assetUrl").get_variable().not_().if_("no_asset")
    a.push(ASSET_DEPTH, "asset", 2, "_root").get_variable().push("createEmptyMovieClip").call_method().pop()
    for prop, value in zip(("_x", "_y"), ASSET_AT):
        a.push("asset").get_variable().push(prop, value).set_member()
    a.push("assetUrl").get_variable().push(1, "asset").get_variable().push("loadMovie").call_method().pop()
    return a.label("no_asset")


def count_runs(a):
    """so = SharedObject.getLocal("kestrune"); so.data.runs = (so.data.runs | 0) + 1;
    so.flush(); kestruneSaved(so.data.runs)"""
    def runs():
        return a.push("so").get_variable().push("data").get_member().push("runs").get_member()
    a.push("so", "kestrune", 1, "SharedObject").get_variable().push("getLocal").call_method().set_variable()
    a.push("so").get_variable().push("data").get_member().push("runs")
    runs().push(0).bit_or().push(1).add2().set_member()
    a.push(0, "so").get_variable().push("flush").call_method().pop()
    runs().push("kestruneSaved", 2)
    external_interface(a)
    return a.push("call").call_method().pop()


def button_actions(name):
    a = Actions()
    call_page(a, "kestruneFlashButton", name)
    if name == "fullscreen":
        # Stage.displayState = Stage.displayState === "fullScreen" ? "normal" : "fullScreen"
        a.push("Stage").get_variable().push("displayState")
        a.push("Stage").get_variable().push("displayState").get_member()
        a.push("fullScreen").strict_equals().if_("leave")
        a.push("fullScreen").jump("set").label("leave").push("normal").label("set")
        a.set_member()
    elif name == "game":
        # if (gameAddress) getURL(gameAddress, "_self")
        a.push("gameAddress").get_variable().not_().if_("skip")
        a.push("gameAddress").get_variable().push("_self").get_url2()
        a.label("skip")
    return a


# ----------------------------------------------------------------- content

def tone_samples(freq=440, rate=44100, seconds=1, amplitude=0.4):
    """A sine of whole periods, so that its loop has no seam."""
    count = rate * seconds
    if freq * seconds != int(freq * seconds):
        raise ValueError("the tone must hold whole periods")
    peak = amplitude * 32767
    return [int(round(peak * math.sin(2 * math.pi * freq * n / rate))) for n in range(count)]


def square_frames():
    """The sprite's 60 frames: x from 0 to 740 and back, y fixed at 150."""
    span, half = WIDTH - 60, FPS
    frames = []
    for i in range(2 * half):
        x = round(span * (1 - abs(1 - i / half)))
        frames.append([swf.place_object2(1, SQUARE_ID if i == 0 else None, x, 150, move=i > 0)])
    return frames


def button_tags(index, name, label, box):
    shape_id, hover_id, label_id, button_id = (FIRST_BUTTON_ID + 4 * index + k for k in range(4))
    x0, y0, x1, y1 = box
    records = [
        swf.button_record(shape_id, swf.STATE_UP | swf.STATE_HIT, 1),
        swf.button_record(hover_id, swf.STATE_OVER | swf.STATE_DOWN, 2),
        swf.button_record(label_id, swf.STATE_UP | swf.STATE_OVER | swf.STATE_DOWN, 3,
                          x0, y0 + (y1 - y0 - 30) / 2),
    ]
    tags = [
        swf.define_shape(shape_id, [(BUTTON, swf.rectangle(*box))]),
        swf.define_shape(hover_id, [(0xFF000000 | BUTTON_HOVER, swf.rectangle(*box))], alpha=True),
        swf.define_edit_text(label_id, (0, 0, x1 - x0, 30), FONT_ID, 20, LABEL,
                             text=label, align=swf.ALIGN_CENTER),
        swf.define_button2(button_id, records,
                           [(swf.COND_RELEASE, button_actions(name).assemble())]),
    ]
    return tags, button_id


def kestrune_movie(sound=True):
    """The demo game's movie; without `sound`, the same but silent (a page
    that stays in a hidden window must not be heard)."""
    tags = [
        swf.file_attributes(),
        swf.set_background_color(BACKGROUND),
        swf.define_shape(SKY_ID, [(SKY, swf.rectangle(0, 0, WIDTH, 380))]),
        swf.define_shape(GROUND_ID, [(GROUND, swf.rectangle(0, 380, WIDTH, HEIGHT))]),
        swf.define_shape(SQUARE_ID, [(SQUARE, swf.rectangle(0, 0, 60, 60))]),
        swf.define_sprite(SPRITE_ID, square_frames()),
        swf.define_device_font(FONT_ID),
        swf.place_object2(1, SKY_ID),
        swf.place_object2(2, GROUND_ID),
        swf.place_object2(3, SPRITE_ID),
        swf.define_device_font(TITLE_FONT_ID, TITLE_FONT),
        swf.define_edit_text(TITLE_ID, (0, 0, TITLE_BOX[2] - TITLE_BOX[0], TITLE_BOX[3] - TITLE_BOX[1]),
                             TITLE_FONT_ID, 28, 0xFFFFFF, text=TITLE),
        swf.place_object2(4, TITLE_ID, TITLE_BOX[0], TITLE_BOX[1]),
    ]
    for i, (name, label, box) in enumerate(BUTTONS):
        defs, button_id = button_tags(i, name, label, box)
        tags += defs + [swf.place_object2(10 + i, button_id)]
    x0, y0, x1, y1 = SOCKET_FIELD
    tags += [
        swf.define_edit_text(FIELD_ID, (0, 0, x1 - x0, y1 - y0), FONT_ID, 14, LABEL,
                             variable="socketText", border=True, multiline=True),
        swf.place_object2(20, FIELD_ID, x0, y0),
        swf.do_action(frame1_actions()),
    ]
    if sound:
        tags += [swf.define_sound(SOUND_ID, tone_samples()), swf.start_sound(SOUND_ID, loops=65535)]
    tags += [
        swf.show_frame(),
        swf.end(),
    ]
    return swf.movie(tags, WIDTH, HEIGHT, FPS, frame_count=1)


def png(width=8, height=8, color=(255, 0, 255)):
    """A small solid PNG image."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(color) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def movies():
    """File name -> bytes of every movie."""
    good = kestrune_movie()
    garbage = bytes((i * 73 + 41) & 255 for i in range(4096))
    return {
        "kestrune.swf": good,
        "kestrune-silent.swf": kestrune_movie(sound=False),
        "broken-truncated.swf": good[:len(good) * 4 // 10],
        "broken-zlib.swf": b"CWS\x0a" + struct.pack("<I", 100000) + garbage,
        "notflash.swf": png(),
        "asset.png": png(ASSET_SIZE, ASSET_SIZE, ASSET_COLOR),
        **plugin_movies.movies(png),
        **game_movies.movies(),
    }


def write_movies(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name, data in movies().items():
        path = os.path.join(outdir, name)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_movies.py OUTDIR")
    write_movies(sys.argv[1])


if __name__ == "__main__":
    main()
