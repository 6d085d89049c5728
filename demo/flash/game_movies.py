"""Small movies that try what real games do (400x250 px, black stage, one
frame). Each calls kestruneFlashReady(name) from its frame.

click-input.swf  an input field (10,10)-(390,60) in "_sans" bound to the
                 variable `chat`, without the focus: the player clicks it, as
                 a chat box. On Enter kestruneTyped(String(chat)), then chat = ""
"""
import swf
from swf import Actions

import plugin_movies
from plugin_movies import call_with_stack_value, frame_movie, ready

WIDTH, HEIGHT = plugin_movies.WIDTH, plugin_movies.HEIGHT
CLICK_FIELD = (10, 10, 390, 60)
CHAT_COLOUR = 0x000000  # on the field's white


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


def movies():
    """File name -> bytes."""
    return {
        "click-input.swf": click_input_movie(),
    }
