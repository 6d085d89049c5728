"""Small movies that try what the Flash plug-in gave a player (400x250 px,
black stage, one frame). Each calls kestruneFlashReady(name) from its frame.

device-text.swf  device-font lines, no glyphs in the movie (font, text, colour):
                 DEVICE_LINES, each 32 px high from y=10, 34 px apart, 24 px text
loader.swf       loadMovieNum(movieUrl, 1) and loadMovieNum(imageUrl, 2); the
                 addresses come from FlashVars
data.swf         new XML().load(dataUrl); onData passes String(text) to
                 kestruneData (the string "undefined" when the load failed)
saves.swf        SharedObject.getLocal("kestrune-saves"): data.runs += 1, flush,
                 then kestruneSaved(runs)
post.swf         LoadVars.sendAndLoad(dataUrl, reply, "POST") with the variables
                 FlashVars postVars names ("" sends none); reply.onData passes
                 String(text) to kestruneData
address.swf      kestruneData("url:" + _url), then MovieClipLoader.loadClip(clipUrl, 1)
                 and kestruneData("clip:" + target._url) on its onLoadInit
link.swf         getURL(linkUrl, "_self")
link-post.swf    the same as a POST of the timeline's variables (posted=yes and
                 the FlashVars)
input.swf        an input field "entry" (10,10)-(390,60) in "宋体" with the focus; every key
                 down calls kestruneKey(Key.getCode()), Enter also
                 kestruneTyped(entry.text) and empties the field
"""
import swf
from swf import Actions

WIDTH, HEIGHT, FPS = 400, 250, 30
BLACK = 0x000000

DEVICE_LINES = [
    ("_sans", "Device Font", 0xFF0000),
    ("微软雅黑", "中文字体测试", 0x00FF00),
    ("宋体", "宋体中文", 0x0080FF),
    ("Arial", "Arial 中文", 0xFFFF00),
    ("_sans", "无衬线中文", 0xFF00FF),
    ("_serif", "衬线中文", 0x00FFFF),
    ("_typewriter", "等宽中文", 0xFF8000),
]
LINE_TOP, LINE_STEP, LINE_HEIGHT, LINE_SIZE = 10, 34, 32, 24
IMAGE_SIZE, IMAGE_COLOR = 64, (255, 0, 255)


def external_interface(a):
    return a.push("flash").get_variable().push("external").get_member() \
        .push("ExternalInterface").get_member()


def call_with_stack_value(a, function):
    """ExternalInterface.call(function, <the value on top of the stack>)."""
    a.push(function, 2)
    external_interface(a)
    return a.push("call").call_method().pop()


def ready(a, name):
    a.push(name)
    return call_with_stack_value(a, "kestruneFlashReady")


def frame_movie(tags, actions):
    head = [swf.file_attributes(), swf.set_background_color(BLACK)]
    return swf.movie(head + tags + [swf.do_action(actions), swf.show_frame(), swf.end()],
                     WIDTH, HEIGHT, FPS, frame_count=1)


def device_text_movie():
    tags = []
    for i, (font, text, color) in enumerate(DEVICE_LINES):
        font_id, text_id = 10 + i, 20 + i
        tags += [swf.define_device_font(font_id, font),
                 swf.define_edit_text(text_id, (0, 0, WIDTH - 20, LINE_HEIGHT), font_id, LINE_SIZE, color, text=text),
                 swf.place_object2(1 + i, text_id, 10, LINE_TOP + LINE_STEP * i)]
    return frame_movie(tags, ready(Actions(), "device-text"))


def loader_movie():
    a = Actions()
    for variable, level in (("movieUrl", "_level1"), ("imageUrl", "_level2")):
        a.push(variable).get_variable().push(level).get_url2()
    return frame_movie([], ready(a, "loader"))


def data_movie():
    on_data = Actions().push("src").get_variable().push(1, "String").call_function()
    call_with_stack_value(on_data, "kestruneData")
    a = Actions().push("x", 0, "XML").new_object().set_variable()
    a.push("x").get_variable().push("onData").define_function("", ["src"], on_data).set_member()
    a.push("dataUrl").get_variable().push(1, "x").get_variable().push("load").call_method().pop()
    return frame_movie([], ready(a, "data"))


def post_movie():
    on_data = Actions().push("src").get_variable().push(1, "String").call_function()
    call_with_stack_value(on_data, "kestruneData")
    a = Actions().push("lv", 0, "LoadVars").new_object().set_variable()
    a.push("postVars").get_variable().push(1, "lv").get_variable().push("decode").call_method().pop()
    a.push("reply", 0, "LoadVars").new_object().set_variable()
    a.push("reply").get_variable().push("onData").define_function("", ["src"], on_data).set_member()
    a.push("POST", "reply").get_variable().push("dataUrl").get_variable()
    a.push(3, "lv").get_variable().push("sendAndLoad").call_method().pop()
    return frame_movie([], ready(a, "post"))


def address_movie():
    on_init = Actions().push("clip:").push("target").get_variable().push("_url").get_member().add2()
    call_with_stack_value(on_init, "kestruneData")
    a = Actions().push("url:").push("_url").get_variable().add2()
    call_with_stack_value(a, "kestruneData")
    a.push("listener", 0, "Object").new_object().set_variable()
    a.push("listener").get_variable().push("onLoadInit").define_function("", ["target"], on_init).set_member()
    a.push("mcl", 0, "MovieClipLoader").new_object().set_variable()
    a.push("listener").get_variable().push(1, "mcl").get_variable().push("addListener").call_method().pop()
    a.push(1, "clipUrl").get_variable().push(2, "mcl").get_variable().push("loadClip").call_method().pop()
    return frame_movie([], a)


def link_movie(method):
    a = Actions().push("posted", "yes").set_variable()
    a.push("linkUrl").get_variable().push("_self").get_url2(method=method)
    return frame_movie([], ready(a, "link"))


def saves_movie():
    def runs(a):
        return a.push("so").get_variable().push("data").get_member().push("runs").get_member()
    a = Actions().push("so", "kestrune-saves", 1, "SharedObject").get_variable() \
        .push("getLocal").call_method().set_variable()
    # so.data.runs = (so.data.runs | 0) + 1
    a.push("so").get_variable().push("data").get_member().push("runs")
    runs(a).push(0).bit_or()
    a.push(1).add2().set_member()
    a.push(0, "so").get_variable().push("flush").call_method().pop()
    ready(a, "saves")
    return frame_movie([], call_with_stack_value(runs(a), "kestruneSaved"))


def input_movie():
    font_id, field_id = 10, 20
    tags = [swf.define_device_font(font_id, "宋体"),
            swf.define_input_text(field_id, (0, 0, 380, 50), font_id, 24, 0xFFFFFF),
            swf.place_object2(1, field_id, 10, 10, name="entry")]
    # code = Key.getCode(); kestruneKey(code);
    # if (code == 13) { kestruneTyped(entry.text); entry.text = ""; }
    on_key = Actions().push("code", 0, "Key").get_variable().push("getCode").call_method().define_local()
    on_key.push("code").get_variable()
    call_with_stack_value(on_key, "kestruneKey")
    on_key.push("code").get_variable().push(13).equals2().not_().if_("done")
    on_key.push("entry").get_variable().push("text").get_member()
    call_with_stack_value(on_key, "kestruneTyped")
    on_key.push("entry").get_variable().push("text", "").set_member()
    on_key.label("done")
    a = Actions().push("k", 0, "Object").new_object().set_variable()
    a.push("k").get_variable().push("onKeyDown").define_function("", [], on_key).set_member()
    a.push("k").get_variable().push(1, "Key").get_variable().push("addListener").call_method().pop()
    a.push("entry", 1, "Selection").get_variable().push("setFocus").call_method().pop()
    return frame_movie(tags, ready(a, "input"))


def movies(png):
    """File name -> bytes; `png(width, height, color)` makes the image."""
    return {
        "device-text.swf": device_text_movie(),
        "loader.swf": loader_movie(),
        "data.swf": data_movie(),
        "saves.swf": saves_movie(),
        "input.swf": input_movie(),
        "post.swf": post_movie(),
        "address.swf": address_movie(),
        "link.swf": link_movie(0),
        "link-post.swf": link_movie(2),
        "image.png": png(IMAGE_SIZE, IMAGE_SIZE, IMAGE_COLOR),
    }
