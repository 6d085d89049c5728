#pragma once

#include <algorithm>
#include <cstdint>

namespace ui {

// Device pixels; nothing is scaled for display density.
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Grows by |r| on each side (shrinks for negative values).
  void Inflate(const Rect& r) {
    left -= r.left;
    top -= r.top;
    right += r.right;
    bottom += r.bottom;
  }
  void Deflate(const Rect& r) {
    left += r.left;
    top += r.top;
    right -= r.right;
    bottom -= r.bottom;
  }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.IsEmpty()) return Rect{};
    return r;
  }
  bool operator==(const Rect&) const = default;
};

// 32-bit ARGB, alpha in the top byte.
using Color = uint32_t;

}  // namespace ui
