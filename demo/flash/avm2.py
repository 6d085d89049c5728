"""A small AVM2 writer: one document class whose constructor runs the movie's
code, as an ABC file for a DoABC tag (Python standard library).

It covers what the demo's movies need: string, integer and qualified-name
constants, methods with bodies (an assembler with labels for the branches),
one class extending a display class, and the script that defines it.

    code = Code().getlocal(0).pushscope().getlocal(0).constructsuper(0).returnvoid()
    movie = document_movie(code, ...)
"""
import struct

import swf

DO_ABC, SYMBOL_CLASS = 82, 76
PACKAGE_NAMESPACE, QNAME, TRAIT_CLASS = 0x16, 0x07, 4


def u30(value):
    """The variable-length unsigned integer of ABC files."""
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        out += bytes((byte | (0x80 if value else 0),))
        if not value:
            return out


def s24(value):
    return struct.pack("<i", value)[:3]


class Pool:
    """The constant pool; every index it gives is the one the file uses."""

    def __init__(self):
        self.ints, self.strings, self.namespaces, self.multinames = [], [], [], []

    @staticmethod
    def _index(table, value):
        if value not in table:
            table.append(value)
        return table.index(value) + 1  # entry 0 is implied

    def int(self, value):
        return self._index(self.ints, value)

    def string(self, text):
        return self._index(self.strings, text)

    def qname(self, name, package=""):
        """A public name of `package` ("" for the top level and properties)."""
        namespace = self._index(self.namespaces, (PACKAGE_NAMESPACE, self.string(package)))
        return self._index(self.multinames, (QNAME, namespace, self.string(name)))

    def bytes(self):
        out = u30(len(self.ints) + 1) + b"".join(u30(v & 0xFFFFFFFF) for v in self.ints)
        out += u30(0) + u30(0)  # no unsigned integers, no doubles
        out += u30(len(self.strings) + 1)
        for text in self.strings:
            data = text.encode("utf-8")
            out += u30(len(data)) + data
        out += u30(len(self.namespaces) + 1) + b"".join(bytes((k,)) + u30(n) for k, n in self.namespaces)
        out += u30(0)  # no namespace sets
        out += u30(len(self.multinames) + 1)
        out += b"".join(bytes((k,)) + u30(ns) + u30(n) for k, ns, n in self.multinames)
        return out


# Instructions: name -> (code, operand kinds); "u30" operands are numbers,
# "name" a qualified name (name, package), "string" a string, "int" an
# integer constant, "u8" a byte.
_OPS = {
    "getlocal": (None, ("u8",)), "setlocal": (None, ("u8",)),
    "pushscope": (0x30, ()), "returnvoid": (0x47, ()), "pop": (0x29, ()), "dup": (0x2A, ()),
    "pushnull": (0x20, ()), "pushtrue": (0x26, ()), "pushfalse": (0x27, ()),
    "constructsuper": (0x49, ("u30",)), "newclass": (0x58, ("u30",)), "newfunction": (0x40, ("u30",)),
    "getscopeobject": (0x65, ("u8",)), "pushbyte": (0x24, ("u8",)),
    "pushstring": (0x2C, ("string",)), "pushint": (0x2D, ("int",)),
    "findpropstrict": (0x5D, ("name",)), "getlex": (0x60, ("name",)),
    "getproperty": (0x66, ("name",)), "setproperty": (0x61, ("name",)), "initproperty": (0x68, ("name",)),
    "constructprop": (0x4A, ("name", "u30")), "callpropvoid": (0x4F, ("name", "u30")),
    "callproperty": (0x46, ("name", "u30")),
}
_BRANCHES = {"jump": 0x10, "iftrue": 0x11, "iffalse": 0x12, "ifeq": 0x13, "ifne": 0x14}


class Code:
    """A method body's instructions, resolved against a Pool by `assemble`.
    A name operand is a string (a public property) or (name, package)."""

    def __init__(self):
        self.items = []

    def __getattr__(self, op):
        if op in _OPS:
            return lambda *operands: self._add(op, operands)
        if op in _BRANCHES:
            return lambda label: self._add("branch", (_BRANCHES[op], label))
        raise AttributeError(op)

    def _add(self, op, operands):
        self.items.append((op, operands))
        return self

    def label(self, name):
        return self._add("label", (name,))

    def _encode(self, op, operands, pool):
        if op in ("getlocal", "setlocal"):
            register = operands[0]
            base = 0xD0 if op == "getlocal" else 0xD4
            return bytes((base + register,)) if register < 4 else bytes((0x62 if op == "getlocal" else 0x63,)) + u30(register)
        code, kinds = _OPS[op]
        out = bytes((code,))
        for kind, value in zip(kinds, operands):
            if kind == "u8":
                out += bytes((value,))
            elif kind == "u30":
                out += u30(value)
            elif kind == "string":
                out += u30(pool.string(value))
            elif kind == "int":
                out += u30(pool.int(value))
            else:
                name, package = (value, "") if isinstance(value, str) else value
                out += u30(pool.qname(name, package))
        return out

    def assemble(self, pool):
        pieces, labels, at = [], {}, 0
        for op, operands in self.items:
            if op == "label":
                labels[operands[0]] = at
                continue
            piece = (op, operands) if op == "branch" else self._encode(op, operands, pool)
            pieces.append((at, piece))
            at += 4 if op == "branch" else len(piece)
        out = b""
        for at, piece in pieces:
            if isinstance(piece, tuple):
                code, label = piece[1]
                out += bytes((code,)) + s24(labels[label] - (at + 4))
            else:
                out += piece
        return out


class Abc:
    """Methods, one class and its script; `bytes()` is the ABC file."""

    def __init__(self):
        self.pool = Pool()
        self.methods = []  # (parameter count, Code, local registers)
        self.classes = []

    def method(self, code, params=0, locals_=4):
        self.methods.append((params, code, locals_))
        return len(self.methods) - 1

    def document_class(self, name, base, constructor):
        """The class `name` extending `base` ((name, package)), whose
        constructor is the Code `constructor`."""
        iinit = self.method(constructor)
        cinit = self.method(Code().getlocal(0).pushscope().returnvoid())
        self.classes.append((self.pool.qname(name), self.pool.qname(*base), iinit, cinit))
        script = Code().getlocal(0).pushscope().getscopeobject(0).getlex(base).newclass(0)
        script.initproperty(name).returnvoid()
        self.script = (self.method(script), self.pool.qname(name))

    def bytes(self):
        bodies = [code.assemble(self.pool) for _, code, _ in self.methods]  # fills the pool first
        out = struct.pack("<HH", 16, 46) + self.pool.bytes()
        out += u30(len(self.methods)) + b"".join(u30(p) + u30(0) + u30(0) * p + u30(0) + b"\0"
                                                 for p, _, _ in self.methods)
        out += u30(0)  # no metadata
        out += u30(len(self.classes))
        out += b"".join(u30(n) + u30(s) + b"\0" + u30(0) + u30(i) + u30(0) for n, s, i, _ in self.classes)
        out += b"".join(u30(c) + u30(0) for _, _, _, c in self.classes)
        init, name = self.script
        out += u30(1) + u30(init) + u30(1) + u30(name) + bytes((TRAIT_CLASS,)) + u30(1) + u30(0)
        out += u30(len(self.methods))
        for index, ((params, _, locals_), body) in enumerate(zip(self.methods, bodies)):
            out += u30(index) + u30(10) + u30(max(locals_, params + 1)) + u30(0) + u30(10)
            out += u30(len(body)) + body + u30(0) + u30(0)
        return out


def do_abc(abc, name="kestrune"):
    """DoABC, run at once (not lazily)."""
    return swf.tag(DO_ABC, struct.pack("<I", 0) + swf.string(name) + abc.bytes())


def symbol_class(name):
    """SymbolClass naming the main timeline's class."""
    return swf.tag(SYMBOL_CLASS, struct.pack("<HH", 1, 0) + swf.string(name))
