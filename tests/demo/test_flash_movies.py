#!/usr/bin/env python3
"""The demo's generated Flash movies, read back with a reader of their own.

The pages and the engine tests rely on the movie's contract (stage, colours,
sound, callback names); a Flash emulator rejects or misplays a movie whose
header length, tag lengths or bit fields are off, so these are read back here
independently of the writer.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

DEMO_FLASH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "flash")
sys.path.insert(0, DEMO_FLASH)
import make_movies  # noqa: E402
import swf  # noqa: E402
sys.path.insert(0, os.path.dirname(DEMO_FLASH))
from flash import pages  # noqa: E402


class BitReader:
    def __init__(self, data, pos=0):
        self.data, self.bit = data, pos * 8

    def ub(self, n):
        value = 0
        for _ in range(n):
            byte = self.data[self.bit // 8]
            value = (value << 1) | ((byte >> (7 - self.bit % 8)) & 1)
            self.bit += 1
        return value

    def sb(self, n):
        value = self.ub(n)
        return value - (1 << n) if n and value >> (n - 1) else value

    def end(self):
        return (self.bit + 7) // 8


def read_rect(data, pos):
    r = BitReader(data, pos)
    n = r.ub(5)
    values = [r.sb(n) for _ in range(4)]
    return values, r.end()


def read_outline(body, pos, fill_bits, line_bits):
    """Pen positions (pixels) of the shape records that start at `pos`: each
    move begins a new list of points."""
    r, x, y, paths = BitReader(body, pos), 0, 0, []
    while True:
        if r.ub(1) == 0:  # style change or end
            flags = r.ub(5)
            if flags == 0:
                return paths
            if flags & 1:
                n = r.ub(5)
                x, y = r.sb(n), r.sb(n)
                paths.append([(x / 20, y / 20)])
            for bit, nbits in ((2, fill_bits), (4, fill_bits), (8, line_bits)):
                if flags & bit:
                    r.ub(nbits)
            assert not flags & 16, "new styles"
        else:
            assert r.ub(1) == 1, "curve"
            n = r.ub(4) + 2
            if r.ub(1):
                x, y = x + r.sb(n), y + r.sb(n)
            elif r.ub(1):
                y += r.sb(n)
            else:
                x += r.sb(n)
            paths[-1].append((x / 20, y / 20))


def read_swf(data):
    """(header fields, [(code, body)]) of a whole file; fails on any length fault."""
    sig, version, length = data[:3], data[3], struct.unpack("<I", data[4:8])[0]
    body = zlib.decompress(data[8:]) if sig == b"CWS" else data[8:]
    assert sig in (b"CWS", b"FWS"), sig
    assert 8 + len(body) == length, "header length %d, file %d" % (length, 8 + len(body))
    frame, pos = read_rect(body, 0)
    rate, count = struct.unpack("<HH", body[pos:pos + 4])
    return {"version": version, "frame": frame, "rate": rate / 256, "count": count}, read_tags(body, pos + 4)


def read_tags(body, pos):
    tags = []
    while True:
        head = struct.unpack("<H", body[pos:pos + 2])[0]
        code, length, pos = head >> 6, head & 0x3F, pos + 2
        if length == 0x3F:
            length, pos = struct.unpack("<I", body[pos:pos + 4])[0], pos + 4
        assert pos + length <= len(body), "tag %d runs past the end" % code
        tags.append((code, body[pos:pos + length]))
        pos += length
        if code == swf.END:
            assert pos == len(body), "bytes after the end tag"
            return tags


class KestruneMovieTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = make_movies.movies()
        cls.header, cls.tags = read_swf(cls.files["kestrune.swf"])

    def bodies(self, code):
        return [body for c, body in self.tags if c == code]

    def test_stage_and_timeline(self):
        self.assertEqual(self.header["frame"], [0, 800 * 20, 0, 500 * 20])
        self.assertEqual((self.header["rate"], self.header["count"]), (30, 1))
        self.assertEqual(self.tags[0][0], swf.FILE_ATTRIBUTES)
        self.assertEqual(self.bodies(swf.SET_BACKGROUND_COLOR), [bytes.fromhex("10233D")])
        self.assertEqual(len(self.bodies(swf.SHOW_FRAME)), 1)
        sprite = self.bodies(swf.DEFINE_SPRITE)[0]
        frames = struct.unpack("<H", sprite[2:4])[0]
        inner = read_tags(sprite, 4)
        self.assertEqual(frames, 60)
        self.assertEqual(sum(1 for c, _ in inner if c == swf.SHOW_FRAME), frames)

    def test_shapes_fill_the_stage_with_the_contract_colours(self):
        found = {}
        for body in self.bodies(swf.DEFINE_SHAPE):
            bounds, pos = read_rect(body, 2)
            self.assertEqual(body[pos:pos + 2], b"\x01\x00")  # one solid fill
            self.assertEqual(body[pos + 5], 0)  # no outline
            bits = body[pos + 6]
            path, = read_outline(body, pos + 7, bits >> 4, bits & 15)
            x0, x1, y0, y1 = (v / 20 for v in bounds)
            self.assertEqual(path, [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])
            found.setdefault(body[pos + 2:pos + 5].hex().upper(), []).append([v // 20 for v in bounds])
        self.assertEqual(found["2E86DE"], [[0, 800, 0, 380]])
        self.assertEqual(found["27AE60"], [[0, 800, 380, 500]])
        self.assertEqual(found["F39C12"], [[0, 60, 0, 60]])
        self.assertEqual(found["FFFFFF"], [[40, 240, 400, 460], [280, 480, 400, 460], [520, 780, 20, 70]])

    def test_sound_loops_a_seamless_sine(self):
        body = self.bodies(swf.DEFINE_SOUND)[0]
        sound_id, flags, count = struct.unpack("<HBI", body[:7])
        self.assertEqual((flags >> 4, (flags >> 2) & 3, (flags >> 1) & 1, flags & 1), (3, 3, 1, 0))
        samples = struct.unpack("<%dh" % count, body[7:])
        self.assertEqual(count, 44100)
        self.assertAlmostEqual(max(samples) / 32767, 0.4, places=3)
        # Across the loop point the wave steps as it does anywhere else: no click.
        self.assertEqual(samples[0], 0)
        self.assertLess(abs((samples[0] - samples[-1]) - (samples[1] - samples[0])), 50)
        start = self.bodies(swf.START_SOUND)[0]
        self.assertEqual(start, struct.pack("<HBH", sound_id, 0x04, 65535))

    def test_actions_name_the_page_functions(self):
        code = self.bodies(swf.DO_ACTION)[0]
        self.assertEqual(code[-1], 0)
        for name in (b"kestrunePing", b"pong:", b"kestruneFlashReady", b"frame1", b"XMLSocket",
                     b"127.0.0.1", b"socketText", b"kestruneSocketData", b"kestruneSocketStatus",
                     b"assetUrl", b"loadMovie", b"SharedObject", b"kestruneSaved"):
            self.assertIn(name + b"\0", code)
        buttons = b"".join(self.bodies(swf.DEFINE_BUTTON2))
        for name in (b"notice", b"fullscreen", b"game", b"kestruneFlashButton", b"gameAddress",
                     b"displayState", b"fullScreen", b"_self"):
            self.assertIn(name + b"\0", buttons)

    def test_broken_movies(self):
        good = self.files["kestrune.swf"]
        truncated = self.files["broken-truncated.swf"]
        self.assertEqual(truncated, good[:len(good) * 4 // 10])
        self.assertEqual(truncated[:8], good[:8])
        with self.assertRaises(zlib.error):
            zlib.decompress(truncated[8:])
        with self.assertRaises(zlib.error):
            zlib.decompress(self.files["broken-zlib.swf"][8:])
        self.assertEqual(self.files["broken-zlib.swf"][:3], b"CWS")
        self.assertTrue(self.files["notflash.swf"].startswith(b"\x89PNG\r\n\x1a\n"))

    def test_command_line_writes_the_same_bytes_every_run(self):
        with tempfile.TemporaryDirectory() as out:
            for run in (1, 2):
                subprocess.run([sys.executable, os.path.join(DEMO_FLASH, "make_movies.py"),
                                os.path.join(out, str(run))], check=True)
            for name, data in self.files.items():
                for run in (1, 2):
                    with open(os.path.join(out, str(run), name), "rb") as f:
                        self.assertEqual(f.read(), data, name)


def decode_actions(code):
    """[(offset, action code, payload)] up to and with the end action."""
    out, pos = [], 0
    while True:
        op = code[pos]
        if op >= 0x80:
            length = struct.unpack("<H", code[pos + 1:pos + 3])[0]
            out.append((pos, op, code[pos + 3:pos + 3 + length]))
            pos += 3 + length
        else:
            out.append((pos, op, b""))
            pos += 1
        if op == 0:
            return out


class WriterTest(unittest.TestCase):
    def test_bit_fields_round_trip(self):
        cases = [(0, 0, 1, 1), (-5, -7, 800, 500), (0, 0, 3276, 10)]
        for box in cases:
            values, _ = read_rect(swf.rect(*box), 0)
            self.assertEqual(values, [box[0] * 20, box[2] * 20, box[1] * 20, box[3] * 20], box)
        with self.assertRaises(ValueError):
            swf.BitWriter().sb(3, 4)

    def test_branches_land_on_their_labels(self):
        a = swf.Actions().label("top").push(True).if_("skip").push("x").pop()
        a.label("skip").jump("top").jump("end").push(1).label("end")
        actions = decode_actions(a.assemble())
        starts = {pos: code for pos, code, _ in actions}
        targets = [(code, nxt + struct.unpack("<h", payload)[0])
                   for (_, code, payload), (nxt, _, _) in zip(actions, actions[1:]) if code in (0x99, 0x9D)]
        # If skips to the first jump, which goes back to the start; the second jump reaches the end action.
        first_jump = [pos for pos, code, _ in actions if code == 0x99][0]
        self.assertEqual(targets, [(0x9D, first_jump), (0x99, 0), (0x99, actions[-1][0])])
        self.assertEqual(starts[actions[-1][0]], 0)

    def test_push_value_types(self):
        cases = [("a", b"\x00a\x00"), (None, b"\x02"), (True, b"\x05\x01"), (7, b"\x07\x07\x00\x00\x00"),
                 (swf.Register(2), b"\x04\x02"), (1.0, b"\x06\x00\x00\xf0\x3f\x00\x00\x00\x00")]
        for value, encoded in cases:
            code = swf.Actions().push(value).assemble(with_end=False)
            self.assertEqual(code[3:], encoded, value)


class FakeHandler:
    def __init__(self):
        self.sent = []

    def send_text(self, data, ctype="text/html; charset=utf-8"):
        self.sent.append((data, ctype))


class PagesTest(unittest.TestCase):
    def respond(self, path, query=None, folder=None):
        handler = FakeHandler()
        handled = pages.respond(handler, path, query or {}, "http://g/?m=game&sid=1|a|b",
                                "http://f/?m=game", folder)
        return handler.sent[0] if handled else None

    def test_files_served_only_from_their_folders(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "movies")
            os.mkdir(folder)
            for name in ("outside.swf", os.path.join("movies", pages.THIRDPARTY_MOVIE)):
                with open(os.path.join(root, name), "wb") as f:
                    f.write(b"FWS")
            cases = [
                ("/static/flash/kestrune.swf", pages.SWF_TYPE),
                ("/static/flash/notflash.swf", pages.SWF_TYPE),
                ("/static/thirdparty/" + pages.THIRDPARTY_MOVIE, pages.SWF_TYPE),
                ("/static/flash/../server.py", None),
                ("/static/thirdparty/../outside.swf", None),
                ("/static/thirdparty/..", None),
                ("/static/thirdparty/", None),
                ("/static/thirdparty/%2e%2e%2foutside.swf", None),
                ("/static/thirdparty/" + folder + "/" + pages.THIRDPARTY_MOVIE, None),
            ]
            for path, ctype in cases:
                sent = self.respond(path, folder=folder)
                self.assertEqual(sent and sent[1], ctype, path)
            self.assertIn("soundManager", self.respond("/flash/thirdparty/", folder=folder)[0])
            self.assertIn("fetch-test-movies", self.respond("/flash/thirdparty/", folder=root)[0])

    def test_game_page_embeds_the_movie_with_its_game_address(self):
        page, _ = self.respond("/game/flash/")
        self.assertIn("<object id='movie' type='application/x-shockwave-flash' "
                      "data='/static/flash/kestrune.swf' width='100%' height='100%'>", page)
        self.assertIn("<param name='FlashVars' value='gameAddress=http%3A%2F%2Fg%2F%3Fm%3Dgame"
                      "%26sid%3D1%7Ca%7Cb'>", page)
        self.assertIn("<param name='allowScriptAccess' value='always'>", page)
        page, _ = self.respond("/flash/movie/", {"name": ["broken-zlib.swf"]})
        self.assertIn("data='/static/flash/broken-zlib.swf'", page)
        self.assertIn("gameAddress=http%3A%2F%2Ff%2F%3Fm%3Dgame'", page)
        self.assertIsNone(self.respond("/flash/movie/", {"name": ["../server.py"]}))

    def test_game_loads_its_asset_from_the_game_host(self):
        handler = FakeHandler()
        pages.respond(handler, "/game/flash/", {}, "http://g/", "http://f/", None, "http://a:2/static/flash/asset.png")
        self.assertIn("&amp;assetUrl=http%3A%2F%2Fa%3A2%2Fstatic%2Fflash%2Fasset.png'>", handler.sent[0][0])
        for path, served in (("/static/flash/asset.png", True), ("/static/flash/kestrune.swf", False),
                             ("/static/flash/asset.png/..", False)):
            handler = FakeHandler()
            self.assertEqual(pages.respond_asset(handler, path), served, path)
            self.assertEqual([ctype for _, ctype in handler.sent], ["image/png"] if served else [], path)


if __name__ == "__main__":
    unittest.main()
