#!/usr/bin/env python3
"""Generates the theme's images that are drawn, not designed: the window
shadow and the game window's sound buttons, each also in its version for
desktops scaled to 200 % ("@2x", twice the pixels for the same size). Standard library only; the PNGs are committed
next to the layouts.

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


def shadow(scale=1, size=64, margin=14, strength=0.42):
    """A soft black shadow around an inner rectangle inset by |margin|; the
    alpha falls off with the distance from that rectangle. Drawn as a nine-grid
    with corners of 30 pixels, so the inner part is stretched under the
    content. |scale| multiplies every length: the same shadow in more pixels."""
    size, margin = size * scale, margin * scale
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


PARCHMENT = (0xE8, 0xDC, 0xC4)


def inside_polygon(points, x, y):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def near_segment(a, b, x, y, width):
    (ax, ay), (bx, by) = a, b
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= width / 2


def on_arc(cx, cy, radius, x, y, width, half_angle):
    angle = math.degrees(math.atan2(y - cy, x - cx))
    return abs(math.hypot(x - cx, y - cy) - radius) <= width / 2 and abs(angle) <= half_angle


def speaker(muted, scale=1, size=16, samples=4):
    """A loudspeaker in a 16 x 16 box: with two sound waves, or crossed out
    (|muted|). Lengths are in the box's units; |samples|^2 points a pixel
    give smooth edges."""
    cone = [(2, 6), (5, 6), (9, 2.5), (9, 13.5), (5, 10), (2, 10)]

    def covered(x, y):
        if inside_polygon(cone, x, y):
            return True
        if muted:
            return near_segment((11, 5.5), (15, 10.5), x, y, 1.5) or near_segment((15, 5.5), (11, 10.5), x, y, 1.5)
        return on_arc(9, 8, 3.2, x, y, 1.4, 50) or on_arc(9, 8, 6, x, y, 1.4, 50)

    pixels = size * scale
    rows = []
    for py in range(pixels):
        row = []
        for px in range(pixels):
            hits = sum(covered((px + (i + 0.5) / samples) / scale, (py + (j + 0.5) / samples) / scale)
                       for i in range(samples) for j in range(samples))
            row.append(PARCHMENT + (int(round(255 * hits / samples ** 2)),))
        rows.append(row)
    return rows


def main():
    theme = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default")
    for scale, name in ((1, "bk_shadow.png"), (2, "bk_shadow@2x.png")):
        write_png(os.path.join(theme, "public", "bk", name), 64 * scale, 64 * scale, shadow(scale))
    for muted, stem in ((False, "sound"), (True, "muted")):
        for scale, suffix in ((1, ""), (2, "@2x")):
            write_png(os.path.join(theme, "public", "caption", stem + suffix + ".png"), 16 * scale, 16 * scale,
                      speaker(muted, scale))


if __name__ == "__main__":
    main()
