#pragma once

#include <cstdint>

#include "platform/window/WindowMessages.h"

namespace platform {

class NativeWindow;

// A native top-level window. Handles stay valid as values after the window
// is gone: every function taking one checks the live-window registry first,
// so a message posted to a destroyed window is dropped.
using WindowHandle = NativeWindow*;

// Screen or client pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// WM_GETMINMAXINFO's lParam points to one of these. Zero sizes mean "no
// limit"; the max position and size are where a maximised window goes, in
// screen coordinates (prefilled with the work area of the window's monitor).
struct MinMaxInfo {
  Point max_size;
  Point max_position;
  Point min_track_size;
  Point max_track_size;
};

// Cursor shapes a window can show.
enum class Cursor { kArrow, kHand, kIBeam, kWait, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW, kSizeAll };

// Insert-after values of SetWindowPos besides a real window.
inline NativeWindow* const HWND_TOP = nullptr;
inline NativeWindow* const HWND_BOTTOM = reinterpret_cast<NativeWindow*>(uintptr_t{1});
inline NativeWindow* const HWND_TOPMOST = reinterpret_cast<NativeWindow*>(~uintptr_t{0});
inline NativeWindow* const HWND_NOTOPMOST = reinterpret_cast<NativeWindow*>(~uintptr_t{1});

}  // namespace platform
