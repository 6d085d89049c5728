#pragma once

#include <string>
#include <string_view>

namespace ui {

// Events a control raises. The first block carries the names layouts use in
// "Event"/"BubbledEvent" elements; the second block is raised by code only.
enum class EventType {
  kAll,
  kKeyDown,
  kKeyUp,
  kChar,
  kSysKey,
  kSetFocus,
  kKillFocus,
  kSetCursor,
  kMouseMove,
  kMouseEnter,
  kMouseLeave,
  kMouseHover,
  kButtonDown,
  kButtonUp,
  kRButtonDown,
  kDoubleClick,
  kSelect,
  kUnselect,
  kMenu,
  kScrollWheel,
  kScrollChange,
  kValueChange,
  kReturn,
  kTab,
  kWindowClose,

  // Not nameable in layouts.
  kClick,
  kRButtonUp,
  kTextChange,
  kExpand,
  kCollapse,
  kDropDown,
  kCloseUp,

  // A name no layout vocabulary knows; reactions registered for it never fire.
  kNone,
};

inline constexpr int kEventTypeCount = static_cast<int>(EventType::kNone) + 1;

// "keydown" -> kKeyDown and so on; any other text (including "click") gives kNone.
EventType EventTypeFromName(std::u16string_view name);

// The layout name of |type|, or an empty text for code-only types.
std::u16string_view EventTypeName(EventType type);

}  // namespace ui
