#!/usr/bin/env python3
"""Generates the theme's images that are drawn, not designed: the window
shadow. Standard library only; the PNGs are committed next to the layouts.

    scripts/make-images.py [THEME_DIR]
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, straight alpha."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def shadow(size=64, margin=14, strength=0.42):
    """A soft black shadow around an inner rectangle inset by |margin|; the
    alpha falls off with the distance from that rectangle. Drawn as a nine-grid
    with corners of 30 pixels, so the inner part is stretched under the
    content."""
    inner = (margin, margin, size - margin, size - margin)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            dx = max(inner[0] - cx, 0, cx - inner[2])
            dy = max(inner[1] - cy, 0, cy - inner[3])
            d = math.hypot(dx, dy)
            t = max(0.0, 1.0 - d / margin)
            alpha = int(round(255 * strength * t * t))
            row.append((0, 0, 0, alpha))
        rows.append(row)
    return rows


def main():
    theme = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default")
    write_png(os.path.join(theme, "public", "bk", "bk_shadow.png"), 64, 64, shadow())


if __name__ == "__main__":
    main()
