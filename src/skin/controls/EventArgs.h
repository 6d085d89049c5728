#pragma once

#include <cstdint>
#include <string>

#include "skin/controls/EventType.h"
#include "skin/values/Geometry.h"

namespace ui {

class Control;

// Key codes carried in EventArgs::key. The values are the Win32 virtual-key
// codes, so the windows' message vocabulary and the controls agree.
namespace keys {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kEscape = 0x1B;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
// Letters use their upper-case ASCII code ('A' .. 'Z').
}  // namespace keys

// Modifier bits of EventArgs::modifiers.
namespace modifiers {
inline constexpr uint32_t kShift = 1;
inline constexpr uint32_t kControl = 2;
inline constexpr uint32_t kAlt = 4;
}  // namespace modifiers

// One event, as the window hands it to a control and as subscribers see it.
struct EventArgs {
  EventType type = EventType::kNone;
  // The control the event concerns; filled in by the raising control when null.
  Control* sender = nullptr;
  // Mouse position in window client coordinates.
  Point mouse;
  // Virtual-key code for key events (see ui::keys).
  int key = 0;
  // Committed text for kChar: typed characters or an input method's result.
  std::u16string text;
  uint32_t modifiers = 0;
  // Wheel distance for kScrollWheel: positive away from the user, 120 per notch.
  int wheel_delta = 0;
  // Free values in the manner of window messages (timer ids, old/new values).
  intptr_t w_param = 0;
  intptr_t l_param = 0;

  // Whole wheel notches for kScrollWheel; a part of a notch counts as one
  // in its direction.
  int WheelNotches() const {
    const int notches = wheel_delta / kWheelDeltaPerNotch;
    return notches != 0 ? notches : (wheel_delta > 0 ? 1 : -1);
  }
  static constexpr int kWheelDeltaPerNotch = 120;
};

}  // namespace ui
