#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ui {

// A 64-bit result brought back into int's range, saturating.
inline int SaturatedInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Lengths, margins, paddings and offsets a layout gives are held within
// kMaxCoordinate pixels either way (far beyond any screen), and positions
// within kMaxPosition, so that a position plus a few lengths never overflows.
// Sums over many children are done in 64 bits and clamped back.
inline constexpr int kMaxCoordinate = 1 << 24;
inline constexpr int kMaxPosition = 1 << 29;
inline int ClampCoordinate(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -kMaxCoordinate, kMaxCoordinate));
}
inline int ClampPosition(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -kMaxPosition, kMaxPosition));
}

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

inline Size ClampCoordinates(Size s) { return Size{ClampCoordinate(s.cx), ClampCoordinate(s.cy)}; }
inline Point ClampCoordinates(Point p) { return Point{ClampCoordinate(p.x), ClampCoordinate(p.y)}; }
inline Rect ClampCoordinates(const Rect& r) {
  return Rect{ClampCoordinate(r.left), ClampCoordinate(r.top), ClampCoordinate(r.right), ClampCoordinate(r.bottom)};
}

// 32-bit ARGB, alpha in the top byte.
using Color = uint32_t;

}  // namespace ui
