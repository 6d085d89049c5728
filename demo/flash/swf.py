"""A small SWF writer for the demo's own Flash movies (Python standard library).

It covers what the demo movie needs and no more: the file header (plain "FWS"
or zlib "CWS"), the bit-packed records (RECT, MATRIX, colour transforms),
shapes made of solid-filled polygons, sprites, buttons with condition actions,
uncompressed PCM sounds, dynamic text fields with device fonts, and an AVM1
assembler for DoAction and button actions (AVM2 code: avm2.py).

Coordinates passed in are pixels; the writer turns them into twips (1/20 px).
Every function returns bytes, so a movie is a list of tags joined by `movie()`.
"""
import struct
import zlib

TWIPS = 20

# Tag codes.
END, SHOW_FRAME, DEFINE_SHAPE, PLACE_OBJECT2, REMOVE_OBJECT2 = 0, 1, 2, 26, 28
SET_BACKGROUND_COLOR, DO_ACTION, DEFINE_SOUND, START_SOUND = 9, 12, 14, 15
DEFINE_SHAPE3, DEFINE_BUTTON2, DEFINE_EDIT_TEXT, DEFINE_SPRITE = 32, 34, 37, 39
DEFINE_FONT2, FILE_ATTRIBUTES = 48, 69


def twips(px):
    return int(round(px * TWIPS))


# ---------------------------------------------------------------- bit records

class BitWriter:
    """Writes SWF bit fields most significant bit first; `bytes()` pads the
    last byte with zeros, which is the byte alignment every record ends with."""

    def __init__(self):
        self.bits = []

    def ub(self, nbits, value):
        if value < 0 or value >= 1 << nbits:
            raise ValueError("%d does not fit in %d unsigned bits" % (value, nbits))
        self.bits.extend((value >> (nbits - 1 - i)) & 1 for i in range(nbits))

    def sb(self, nbits, value):
        if not -(1 << (nbits - 1)) <= value < 1 << (nbits - 1):
            raise ValueError("%d does not fit in %d signed bits" % (value, nbits))
        self.ub(nbits, value & ((1 << nbits) - 1))

    def bytes(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def signed_bits(*values):
    """The fewest bits of a signed field that hold every value."""
    return max(max(v.bit_length() + 1 for v in values), 1)


def unsigned_bits(*values):
    return max(max(v.bit_length() for v in values), 1)


def rect(xmin, ymin, xmax, ymax):
    """RECT from pixel coordinates."""
    values = [twips(v) for v in (xmin, xmax, ymin, ymax)]
    n = signed_bits(*values)
    w = BitWriter()
    w.ub(5, n)
    for v in values:
        w.sb(n, v)
    return w.bytes()


def matrix(tx=0, ty=0, scale=None):
    """MATRIX translating by (tx, ty) pixels, with an optional (sx, sy) scale."""
    w = BitWriter()
    w.ub(1, scale is not None)
    if scale is not None:
        fixed = [int(round(s * 65536)) for s in scale]
        n = signed_bits(*fixed)
        w.ub(5, n)
        for v in fixed:
            w.sb(n, v)
    w.ub(1, 0)  # no rotation
    moves = [twips(tx), twips(ty)]
    n = signed_bits(*moves) if any(moves) else 0
    w.ub(5, n)
    for v in moves if n else ():
        w.sb(n, v)
    return w.bytes()


def cxform_identity():
    """CXFORMWITHALPHA with neither add nor multiply terms."""
    w = BitWriter()
    w.ub(1, 0)
    w.ub(1, 0)
    w.ub(4, 0)
    return w.bytes()


def rgb(color):
    """Colour as 3 bytes from 0xRRGGBB."""
    return bytes(((color >> 16) & 255, (color >> 8) & 255, color & 255))


def rgba(color, alpha=255):
    return rgb(color) + bytes((alpha,))


def string(text):
    """Null-terminated UTF-8 string (SWF 6 and later)."""
    data = text.encode("utf-8")
    if b"\0" in data:
        raise ValueError("SWF strings cannot hold NUL")
    return data + b"\0"


# ----------------------------------------------------------------- file/tags

def tag(code, body=b""):
    """A tag record: the short header when the body is under 63 bytes."""
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def movie(tags, width, height, fps, frame_count, version=10, compress=True):
    """The whole file: header, frame size/rate/count, then the tags (which
    must end with `end()`). With `compress` the body after the first 8 bytes
    is one zlib stream ("CWS"); the length field is always the plain size."""
    body = rect(0, 0, width, height) + struct.pack("<HH", int(round(fps * 256)), frame_count)
    body += b"".join(tags)
    length = 8 + len(body)
    if compress:
        return b"CWS" + bytes((version,)) + struct.pack("<I", length) + zlib.compress(body, 9)
    return b"FWS" + bytes((version,)) + struct.pack("<I", length) + body


def file_attributes(use_network=True, as3=False):
    """FileAttributes (first tag of a SWF 8+ file): AVM1, or AVM2 with `as3`;
    no metadata."""
    return tag(FILE_ATTRIBUTES, struct.pack("<I", (1 if use_network else 0) | (8 if as3 else 0)))


def set_background_color(color):
    return tag(SET_BACKGROUND_COLOR, rgb(color))


def show_frame():
    return tag(SHOW_FRAME)


def end():
    return tag(END)


# -------------------------------------------------------------------- shapes

def _shape_records(polygons, fill_bits):
    """Shape records for closed polygons, each filled with its own style
    (1-based index into the fill style array). Edges are relative moves."""
    w = BitWriter()
    for style, points in polygons:
        xs = [twips(x) for x, _ in points]
        ys = [twips(y) for _, y in points]
        # Style change: move to the first point and select the fill.
        w.ub(1, 0)
        w.ub(1, 0)  # no new styles
        w.ub(1, 0)  # no line style change
        w.ub(1, 0)  # fill style 1 unchanged
        w.ub(1, 1)  # fill style 0
        w.ub(1, 1)  # move to
        n = signed_bits(xs[0], ys[0])
        w.ub(5, n)
        w.sb(n, xs[0])
        w.sb(n, ys[0])
        w.ub(fill_bits, style)
        for i in range(len(points)):
            j = (i + 1) % len(points)
            _straight_edge(w, xs[j] - xs[i], ys[j] - ys[i])
    w.ub(1, 0)
    w.ub(5, 0)  # end of shape
    return w.bytes()


def _straight_edge(w, dx, dy):
    if dx == 0 and dy == 0:
        return
    n = max(signed_bits(dx, dy), 2)
    w.ub(1, 1)  # edge
    w.ub(1, 1)  # straight
    w.ub(4, n - 2)
    if dx and dy:
        w.ub(1, 1)
        w.sb(n, dx)
        w.sb(n, dy)
    else:
        w.ub(1, 0)
        w.ub(1, dx == 0)  # vertical
        w.sb(n, dy if dx == 0 else dx)


def rectangle(x0, y0, x1, y1):
    """The corner points of an axis-aligned rectangle, for `define_shape`."""
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def define_shape(shape_id, polygons, alpha=False):
    """DefineShape (or DefineShape3 with `alpha`, colours as 0xAARRGGBB with
    alpha in the top byte): `polygons` is a list of (color, points), each a
    closed polygon with a solid fill and no outline."""
    colors = []
    for color, _ in polygons:
        if color not in colors:
            colors.append(color)
    if len(colors) > 254:
        raise ValueError("too many fill colours")
    fills = bytes((len(colors),)) + b"".join(
        b"\x00" + (rgba(c & 0xFFFFFF, (c >> 24) & 255) if alpha else rgb(c)) for c in colors)
    lines = b"\x00"
    fill_bits = unsigned_bits(len(colors))
    styled = [(colors.index(c) + 1, pts) for c, pts in polygons]
    all_points = [p for _, pts in polygons for p in pts]
    bounds = rect(min(x for x, _ in all_points), min(y for _, y in all_points),
                  max(x for x, _ in all_points), max(y for _, y in all_points))
    body = (struct.pack("<H", shape_id) + bounds + fills + lines
            + bytes((fill_bits << 4,)) + _shape_records(styled, fill_bits))
    return tag(DEFINE_SHAPE3 if alpha else DEFINE_SHAPE, body)


# ------------------------------------------------------------- display list

def place_object2(depth, character_id=None, tx=0, ty=0, move=False, name=None, with_matrix=True):
    """PlaceObject2: places `character_id` at `depth`, or with `move` moves
    what is already there (character_id None) to (tx, ty)."""
    flags = (0x01 if move else 0) | (0x02 if character_id is not None else 0)
    flags |= (0x04 if with_matrix else 0) | (0x20 if name else 0)
    body = bytes((flags,)) + struct.pack("<H", depth)
    if character_id is not None:
        body += struct.pack("<H", character_id)
    if with_matrix:
        body += matrix(tx, ty)
    if name:
        body += string(name)
    return tag(PLACE_OBJECT2, body)


def remove_object2(depth):
    return tag(REMOVE_OBJECT2, struct.pack("<H", depth))


def define_sprite(sprite_id, frames):
    """DefineSprite from a list of frames, each a list of control tags; every
    frame gets its ShowFrame and the sprite its End."""
    body = struct.pack("<HH", sprite_id, len(frames))
    for frame in frames:
        body += b"".join(frame) + show_frame()
    return tag(DEFINE_SPRITE, body + end())


# ------------------------------------------------------------------- buttons

STATE_UP, STATE_OVER, STATE_DOWN, STATE_HIT = 1, 2, 4, 8
# Button conditions: the low byte is the first byte of the flags in the file.
COND_RELEASE = 0x0008  # OverDownToOverUp
COND_PRESS = 0x0004    # OverUpToOverDown


def button_record(character_id, states, depth, tx=0, ty=0):
    """One character of a button: shown in `states` (STATE_* bits)."""
    return (bytes((states,)) + struct.pack("<HH", character_id, depth)
            + matrix(tx, ty) + cxform_identity())


def define_button2(button_id, records, conditions):
    """DefineButton2: `records` from `button_record`, `conditions` a list of
    (COND_* flags, assembled action bytes ending with the end action)."""
    chars = b"".join(records) + b"\x00"
    actions = b""
    for i, (cond, code) in enumerate(conditions):
        last = i == len(conditions) - 1
        entry = bytes((cond & 0xFF, (cond >> 8) & 0xFF)) + code
        actions += struct.pack("<H", 0 if last else len(entry) + 2) + entry
    action_offset = 2 + len(chars) if conditions else 0
    body = struct.pack("<HBH", button_id, 0, action_offset) + chars + actions
    return tag(DEFINE_BUTTON2, body)


# --------------------------------------------------------------------- sound

def define_sound(sound_id, samples, rate=44100):
    """DefineSound of mono 16-bit little-endian PCM (format 3), from integer
    samples. Flash knows the rates 5.5, 11, 22 and 44 kHz."""
    rates = {5512: 0, 11025: 1, 22050: 2, 44100: 3}
    flags = (3 << 4) | (rates[rate] << 2) | (1 << 1) | 0
    data = struct.pack("<%dh" % len(samples), *samples)
    return tag(DEFINE_SOUND, struct.pack("<HBI", sound_id, flags, len(samples)) + data)


def start_sound(sound_id, loops=None):
    """StartSound, repeated `loops` times when given (65535 plays on and on)."""
    if loops is None:
        return tag(START_SOUND, struct.pack("<HB", sound_id, 0))
    return tag(START_SOUND, struct.pack("<HBH", sound_id, 0x04, loops))


# ---------------------------------------------------------------------- text

def define_device_font(font_id, name="_sans"):
    """DefineFont2 without glyphs: text using it is drawn with a device font."""
    encoded = name.encode("utf-8")
    body = struct.pack("<HBBB", font_id, 0, 0, len(encoded)) + encoded
    body += struct.pack("<HH", 0, 2)  # no glyphs; code table offset right after
    return tag(DEFINE_FONT2, body)


ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER = 0, 1, 2


def define_edit_text(text_id, bounds, font_id, size, color, variable="", text=None,
                     align=ALIGN_LEFT, border=False, multiline=False, selectable=False):
    """DefineEditText: a read-only dynamic text field in a device font.
    `bounds` is (x0, y0, x1, y1) in pixels relative to where it is placed;
    `variable` binds the field to a timeline variable; `size` in pixels."""
    flags1 = 0x08 | 0x04 | 0x01 | (0x80 if text is not None else 0)  # read-only, colour, font
    flags1 |= 0x60 if multiline else 0  # word wrap, multiline
    flags2 = 0x20 | (0x08 if border else 0) | (0 if selectable else 0x10)  # layout, border
    body = struct.pack("<H", text_id) + rect(*bounds) + bytes((flags1, flags2))
    body += struct.pack("<HH", font_id, twips(size)) + rgba(color)
    body += struct.pack("<BHHHh", align, twips(2), twips(2), 0, 0)
    body += string(variable)
    if text is not None:
        body += string(text)
    return tag(DEFINE_EDIT_TEXT, body)


def define_input_text(text_id, bounds, font_id, size, color, variable=""):
    """DefineEditText: an editable one-line input field with a border."""
    flags1 = 0x04 | 0x01  # colour, font
    flags2 = 0x20 | 0x08  # layout, border
    body = struct.pack("<H", text_id) + rect(*bounds) + bytes((flags1, flags2))
    body += struct.pack("<HH", font_id, twips(size)) + rgba(color)
    body += struct.pack("<BHHHh", ALIGN_LEFT, twips(2), twips(2), 0, 0)
    body += string(variable)
    return tag(DEFINE_EDIT_TEXT, body)


# --------------------------------------------------------------------- AVM1

class Register:
    """A register operand of Push."""

    def __init__(self, number):
        self.number = number


class _Undefined:
    pass


UNDEFINED = _Undefined()


def _push_value(value):
    if isinstance(value, Register):
        return bytes((4, value.number))
    if value is None:
        return b"\x02"
    if value is UNDEFINED:
        return b"\x03"
    if isinstance(value, bool):
        return bytes((5, int(value)))
    if isinstance(value, int):
        return b"\x07" + struct.pack("<i", value)
    if isinstance(value, float):
        raw = struct.pack("<d", value)
        return b"\x06" + raw[4:] + raw[:4]  # AVM1 stores the high word first
    if isinstance(value, str):
        return b"\x00" + string(value)
    raise TypeError("cannot push %r" % (value,))


# Action codes without operands.
_SIMPLE = {
    "pop": 0x17, "get_variable": 0x1C, "set_variable": 0x1D, "trace": 0x26,
    "not_": 0x12, "call_function": 0x3D, "ret": 0x3E, "new_object": 0x40,
    "define_local": 0x3C, "add2": 0x47, "equals2": 0x49, "push_duplicate": 0x4C,
    "bit_or": 0x61, "get_member": 0x4E, "set_member": 0x4F, "call_method": 0x52, "strict_equals": 0x66,
}

# DefineFunction2 flags (the two-byte field, low byte first in the file).
PRELOAD_PARENT, PRELOAD_ROOT, SUPPRESS_SUPER, PRELOAD_SUPER = 0x80, 0x40, 0x20, 0x10
SUPPRESS_ARGUMENTS, PRELOAD_ARGUMENTS, SUPPRESS_THIS, PRELOAD_THIS = 0x08, 0x04, 0x02, 0x01
PRELOAD_GLOBAL = 0x0100


class Actions:
    """An AVM1 action list built call by call; `assemble()` gives its bytes,
    with branch labels resolved and the end action appended.

        a = Actions()
        a.push("greeting", "hi").set_variable()
    """

    def __init__(self):
        self.items = []  # bytes, or ("branch", code, label), or ("label", name)

    def __getattr__(self, name):
        if name in _SIMPLE:
            return lambda: self._op(_SIMPLE[name])
        raise AttributeError(name)

    def _op(self, code, payload=None):
        if payload is None:
            self.items.append(bytes((code,)))
        else:
            self.items.append(bytes((code,)) + struct.pack("<H", len(payload)) + payload)
        return self

    def push(self, *values):
        return self._op(0x96, b"".join(_push_value(v) for v in values))

    def constant_pool(self, *names):
        return self._op(0x88, struct.pack("<H", len(names)) + b"".join(string(n) for n in names))

    def get_url2(self, method=0, load_target=False, load_variables=False):
        """GetURL2: pops the target, then the address. `method`: 0 sends no
        variables, 1 GET, 2 POST; players read it from the flags' low bits,
        the target and variables flags from the top ones."""
        return self._op(0x9A, bytes((method | (load_target << 6) | (load_variables << 7),)))

    def label(self, name):
        self.items.append(("label", name))
        return self

    def jump(self, label):
        self.items.append(("branch", 0x99, label))
        return self

    def if_(self, label):
        """If: pops a value and branches to `label` when it is true."""
        self.items.append(("branch", 0x9D, label))
        return self

    def define_function(self, name, params, body):
        """DefineFunction: an anonymous one (name "") is left on the stack."""
        code = body.assemble(with_end=False)
        payload = string(name) + struct.pack("<H", len(params))
        payload += b"".join(string(p) for p in params) + struct.pack("<H", len(code))
        self._op(0x9B, payload)
        self.items.append(code)
        return self

    def define_function2(self, name, params, body, registers=1, flags=0):
        """DefineFunction2: `params` are names, or (register, name) pairs to
        receive an argument in a register; `registers` counts the registers
        the body uses (register 0 is never allocated)."""
        code = body.assemble(with_end=False)
        payload = string(name) + struct.pack("<HBH", len(params), registers, flags)
        for p in params:
            reg, pname = p if isinstance(p, tuple) else (0, p)
            payload += bytes((reg,)) + string(pname)
        payload += struct.pack("<H", len(code))
        self._op(0x8E, payload)
        self.items.append(code)
        return self

    def extend(self, other):
        self.items.extend(other.items)
        return self

    def assemble(self, with_end=True):
        sizes = [5 if isinstance(i, tuple) and i[0] == "branch" else
                 0 if isinstance(i, tuple) else len(i) for i in self.items]
        offsets, pos = {}, 0
        for item, size in zip(self.items, sizes):
            if isinstance(item, tuple) and item[0] == "label":
                offsets[item[1]] = pos
            pos += size
        out, pos = b"", 0
        for item, size in zip(self.items, sizes):
            pos += size
            if isinstance(item, bytes):
                out += item
            elif item[0] == "branch":
                out += bytes((item[1],)) + struct.pack("<Hh", 2, offsets[item[2]] - pos)
        return out + (b"\x00" if with_end else b"")


def do_action(actions):
    """DoAction running `actions` (an Actions) when its frame is shown."""
    return tag(DO_ACTION, actions.assemble())
