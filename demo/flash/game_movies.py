"""Small movies that try what real games do (400x250 px, black stage, one
frame). Each calls kestruneFlashReady(name) from its frame.

click-input.swf      an input field (10,10)-(390,60) in "_sans" bound to the
                     variable `chat`, without the focus: the player clicks it,
                     as a chat box. On Enter kestruneTyped(String(chat)), then
                     chat = ""
click-input-as3.swf  the same with an AVM2 TextField of type "input": on Enter
                     kestruneTyped(field.text), then the field is emptied
socket.swf           an XMLSocket to FlashVars' host and port: kestruneSocketStatus
                     ("connected" | "connect failed" | "closed"), sends "hello" once
                     connected, passes each message to kestruneSocketData(d)
script-fonts.swf     AVM1: the lines of SCRIPT_FONT_LINES (fields in "宋体"),
script-fonts-as3.swf AVM2 (fields made by code): each line's font set by its
                     script, the way the line names; 32 px high from y=10, 34 px
                     apart, 24 px text
"""
import avm2
import plugin_movies
import swf
from avm2 import Code
from plugin_movies import call_with_stack_value, frame_movie, ready
from swf import Actions

WIDTH, HEIGHT, FPS = plugin_movies.WIDTH, plugin_movies.HEIGHT, plugin_movies.FPS
CLICK_FIELD = (10, 10, 390, 60)
CHAT_COLOUR = 0x000000  # on the field's white

# Generic font, text, colour, and how AVM1 and AVM2 set it.
SCRIPT_FONT_LINES = [
    ("_sans", "无衬线中文", 0xFF00FF, "TextFormat.font, setTextFormat", "defaultTextFormat"),
    ("_serif", "衬线中文", 0x00FFFF, "setNewTextFormat, then the text", "setTextFormat"),
    ("_typewriter", "等宽中文", 0xFF8000, "htmlText <font face>", "htmlText <font face>"),
]
LINE_TOP, LINE_STEP, LINE_HEIGHT, LINE_SIZE = 10, 34, 32, 24

SPRITE = ("Sprite", "flash.display")
TEXT_FIELD = ("TextField", "flash.text")
TEXT_FORMAT = ("TextFormat", "flash.text")
EXTERNAL_INTERFACE = ("ExternalInterface", "flash.external")


# ---------------------------------------------------------------------- AVM1

def on_enter(body):
    """A Key listener that runs `body` when Enter goes down."""
    on_key = Actions().push(0, "Key").get_variable().push("getCode").call_method().push(13).equals2()
    on_key.not_().if_("done").extend(body).label("done")
    a = Actions().push("k", 0, "Object").new_object().set_variable()
    a.push("k").get_variable().push("onKeyDown").define_function("", [], on_key).set_member()
    return a.push("k").get_variable().push(1, "Key").get_variable().push("addListener").call_method().pop()


def click_input_movie():
    font_id, field_id = 10, 20
    x0, y0, x1, y1 = CLICK_FIELD
    tags = [swf.define_device_font(font_id, "_sans"),
            swf.define_input_text(field_id, (0, 0, x1 - x0, y1 - y0), font_id, 24, CHAT_COLOUR, variable="chat"),
            swf.place_object2(1, field_id, x0, y0)]
    report = Actions().push("chat").get_variable().push(1, "String").call_function()
    call_with_stack_value(report, "kestruneTyped")
    report.push("chat", "").set_variable()
    return frame_movie(tags, ready(on_enter(report), "click-input"))


def socket_movie():
    def status(a, text):
        a.push(text)
        return call_with_stack_value(a, "kestruneSocketStatus")

    def handler(a, event, params, body):
        return a.push("s").get_variable().push(event).define_function("", params, body).set_member()

    on_connect = Actions().push("ok").get_variable().if_("connected")
    status(on_connect, "connect failed").jump("done").label("connected")
    status(on_connect, "connected").push("hello", 1, "s").get_variable().push("send").call_method().pop()
    on_connect.label("done")
    on_data = Actions().push("d").get_variable()
    call_with_stack_value(on_data, "kestruneSocketData")
    a = Actions().push("s", 0, "XMLSocket").new_object().set_variable()
    handler(a, "onConnect", ["ok"], on_connect)
    handler(a, "onData", ["d"], on_data)
    handler(a, "onClose", [], status(Actions(), "closed"))
    # s.connect(host, Number(port))
    a.push("port").get_variable().push(1, "Number").call_function().push("host").get_variable()
    a.push(2, "s").get_variable().push("connect").call_method().pop()
    return frame_movie([], ready(a, "socket"))


def new_text_format(a, variable, font):
    """variable = new TextFormat(); variable.font = font"""
    a.push(variable, 0, "TextFormat").new_object().set_variable()
    return a.push(variable).get_variable().push("font", font).set_member()


def call_on(a, target, method, argument_variable):
    """target.method(argument_variable)"""
    a.push(argument_variable).get_variable().push(1, target).get_variable()
    return a.push(method).call_method().pop()


def set_field(a, target, member, value):
    return a.push(target).get_variable().push(member, value).set_member()


def script_fonts_movie():
    tags, a = [], Actions()
    for i, (font, text, colour, _, _) in enumerate(SCRIPT_FONT_LINES):
        font_id, text_id = 10 + i, 20 + i
        tags += [swf.define_device_font(font_id, "宋体"),
                 swf.define_edit_text(text_id, (0, 0, WIDTH - 20, LINE_HEIGHT), font_id, LINE_SIZE, colour),
                 swf.place_object2(1 + i, text_id, 10, LINE_TOP + LINE_STEP * i, name="line%d" % i)]
    font, text = SCRIPT_FONT_LINES[0][:2]
    new_text_format(a, "f0", font)
    set_field(a, "line0", "text", text)
    call_on(a, "line0", "setTextFormat", "f0")
    font, text = SCRIPT_FONT_LINES[1][:2]
    new_text_format(a, "f1", font)
    call_on(a, "line1", "setNewTextFormat", "f1")
    set_field(a, "line1", "text", text)
    font, text = SCRIPT_FONT_LINES[2][:2]
    set_field(a, "line2", "html", True)
    set_field(a, "line2", "htmlText", "<font face='%s'>%s</font>" % (font, text))
    return frame_movie(tags, ready(a, "script-fonts"))


# ---------------------------------------------------------------------- AVM2

def call_page(code, function, push_argument):
    """ExternalInterface.call(function, <what push_argument(code) pushes>)"""
    code.getlex(EXTERNAL_INTERFACE).pushstring(function)
    push_argument(code)
    return code.callpropvoid("call", 2)


def as3_movie(name, build):
    """A movie whose document class (a Sprite) runs `build(code, abc)` in its
    constructor, then tells the page it is ready."""
    abc = avm2.Abc()
    code = Code().getlocal(0).pushscope().getlocal(0).constructsuper(0)
    build(code, abc)
    call_page(code, "kestruneFlashReady", lambda c: c.pushstring(name)).returnvoid()
    abc.document_class("KestruneMovie", SPRITE, code)
    tags = [swf.file_attributes(as3=True), swf.set_background_color(plugin_movies.BLACK),
            avm2.do_abc(abc), avm2.symbol_class("KestruneMovie"), swf.show_frame(), swf.end()]
    return swf.movie(tags, WIDTH, HEIGHT, FPS, frame_count=1)


def new_field(code, box):
    """Leaves a new TextField at box (x0, y0, x1, y1) in register 1, shown."""
    code.findpropstrict(TEXT_FIELD).constructprop(TEXT_FIELD, 0).setlocal(1)
    x0, y0, x1, y1 = box
    for prop, value in (("x", x0), ("y", y0), ("width", x1 - x0), ("height", y1 - y0)):
        code.getlocal(1).pushint(value).setproperty(prop)
    return code.getlocal(0).getlocal(1).callpropvoid("addChild", 1)


def push_text_format(code, font, colour):
    """Pushes new TextFormat(font, LINE_SIZE, colour)."""
    code.findpropstrict(TEXT_FORMAT).pushstring(font).pushint(LINE_SIZE).pushint(colour)
    return code.constructprop(TEXT_FORMAT, 3)


def click_input_as3_movie():
    def build(code, abc):
        # function (event) { if (event.keyCode == 13) { call(target.text); target.text = ""; } }
        on_key = Code().getlocal(0).pushscope()
        on_key.getlocal(1).getproperty("keyCode").pushint(13).ifne("done")
        call_page(on_key, "kestruneTyped", lambda c: c.getlocal(1).getproperty("target").getproperty("text"))
        on_key.getlocal(1).getproperty("target").pushstring("").setproperty("text")
        on_key.label("done").returnvoid()
        new_field(code, CLICK_FIELD)
        for prop, value in (("type", "input"), ("border", True), ("background", True)):
            code.getlocal(1)
            code.pushstring(value) if isinstance(value, str) else code.pushtrue()
            code.setproperty(prop)
        code.getlocal(1)
        push_text_format(code, "_sans", CHAT_COLOUR)
        code.setproperty("defaultTextFormat")
        code.getlocal(1).pushstring("keyDown").newfunction(abc.method(on_key, params=1))
        code.callpropvoid("addEventListener", 2)
    return as3_movie("click-input-as3", build)


def script_fonts_as3_movie():
    def build(code, abc):
        for i, (font, text, colour, _, _) in enumerate(SCRIPT_FONT_LINES):
            top = LINE_TOP + LINE_STEP * i
            new_field(code, (10, top, WIDTH - 10, top + LINE_HEIGHT))
            if i == 0:
                code.getlocal(1)
                push_text_format(code, font, colour).setproperty("defaultTextFormat")
                code.getlocal(1).pushstring(text).setproperty("text")
            elif i == 1:
                code.getlocal(1).pushstring(text).setproperty("text")
                code.getlocal(1)
                push_text_format(code, font, colour).callpropvoid("setTextFormat", 1)
            else:
                html = "<font face='%s' size='%d' color='#%06X'>%s</font>" % (font, LINE_SIZE, colour, text)
                code.getlocal(1).pushstring(html).setproperty("htmlText")
    return as3_movie("script-fonts-as3", build)


def movies():
    """File name -> bytes."""
    return {
        "click-input.swf": click_input_movie(),
        "click-input-as3.swf": click_input_as3_movie(),
        "socket.swf": socket_movie(),
        "script-fonts.swf": script_fonts_movie(),
        "script-fonts-as3.swf": script_fonts_as3_movie(),
    }
