#!/usr/bin/env python3
"""Draws the application icon at the hicolor theme's usual sizes: a rust
rounded square (the kestrel's colour) with a pale rune in it. Every size is
drawn from the same shapes as distances in pixels, so small sizes stay sharp
instead of being scaled down. Standard library only; the build runs it.

    scripts/make-icons.py OUT_DIR    # writes OUT_DIR/<n>x<n>/apps/kestrune.png
"""
import importlib.util
import math
import os
import sys

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

TOP = (0xE0, 0x74, 0x2C)      # Background gradient, top to bottom.
BOTTOM = (0x93, 0x3B, 0x14)
EDGE = (0x5E, 0x23, 0x0A)     # A thin darker rim that holds on light panels.
RUNE = (0xFF, 0xF4, 0xE0)

# The rune in units of the icon's side: a stave and the two strokes of a K.
STROKES = (
    ((0.37, 0.25), (0.37, 0.75)),
    ((0.40, 0.53), (0.66, 0.26)),
    ((0.47, 0.46), (0.67, 0.74)),
)


def load_png_writer():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("make_images", os.path.join(here, "make-images.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.write_png


def rounded_square(x, y, left, top, right, bottom, radius):
    """Signed distance from (x, y) to a rounded rectangle, negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, a, b, half_width):
    """Signed distance to a stroke with round ends."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) - half_width


def coverage(distance):
    """Antialiasing: a distance in pixels to the share of the pixel covered."""
    return max(0.0, min(1.0, 0.5 - distance))


def over(dst, color, alpha):
    """Source-over on premultiplied (r, g, b, a) in 0..1."""
    r, g, b, a = dst
    return (color[0] / 255 * alpha + r * (1 - alpha), color[1] / 255 * alpha + g * (1 - alpha),
            color[2] / 255 * alpha + b * (1 - alpha), alpha + a * (1 - alpha))


def pixel(size, x, y):
    margin = size / 16
    radius = size * 0.2
    rim = max(1.0, size / 64)
    stroke = max(1.6, size * 0.09) / 2
    box = rounded_square(x, y, margin, margin, size - margin, size - margin, radius)
    t = min(1.0, max(0.0, (y - margin) / (size - 2 * margin)))
    fill = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))
    color = over((0.0, 0.0, 0.0, 0.0), EDGE, coverage(box))
    color = over(color, fill, coverage(box + rim))
    rune = min(segment(x, y, (a[0] * size, a[1] * size), (b[0] * size, b[1] * size), stroke) for a, b in STROKES)
    return over(color, RUNE, coverage(rune))


def straight(premultiplied):
    r, g, b, a = premultiplied
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple(int(round(min(1.0, c / a) * 255)) for c in (r, g, b)) + (int(round(a * 255)),)


def icon(size):
    return [[straight(pixel(size, x + 0.5, y + 0.5)) for x in range(size)] for y in range(size)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_png = load_png_writer()
    for size in SIZES:
        write_png(os.path.join(sys.argv[1], "%dx%d" % (size, size), "apps", "kestrune.png"), size, size, icon(size))


if __name__ == "__main__":
    main()
