/*
 * Translates between layout names and event types by searching one table in either direction. The
 * comparison is exact, so letter case counts. The views handed out point at string literals and
 * stay valid for the whole run.
 */
#include "skin/controls/EventType.h"

#include <array>
#include <utility>

namespace ui {
namespace {

// The array size must match the number of entries. With a larger size the spare pairs would be an
// empty text with the enumerator of value 0, kAll, and an empty name would then be found as "all".
constexpr std::array<std::pair<std::u16string_view, EventType>, 25> kNames = {{
    {u"all", EventType::kAll},
    {u"keydown", EventType::kKeyDown},
    {u"keyup", EventType::kKeyUp},
    {u"char", EventType::kChar},
    {u"syskey", EventType::kSysKey},
    {u"setfocus", EventType::kSetFocus},
    {u"killfocus", EventType::kKillFocus},
    {u"setcursor", EventType::kSetCursor},
    {u"mousemove", EventType::kMouseMove},
    {u"mouseenter", EventType::kMouseEnter},
    {u"mouseleave", EventType::kMouseLeave},
    {u"mousehover", EventType::kMouseHover},
    {u"buttondown", EventType::kButtonDown},
    {u"buttonup", EventType::kButtonUp},
    {u"rbuttondown", EventType::kRButtonDown},
    {u"doubleclick", EventType::kDoubleClick},
    {u"select", EventType::kSelect},
    {u"unselect", EventType::kUnselect},
    {u"menu", EventType::kMenu},
    {u"scrollwheel", EventType::kScrollWheel},
    {u"scrollchange", EventType::kScrollChange},
    {u"valuechange", EventType::kValueChange},
    {u"return", EventType::kReturn},
    {u"tab", EventType::kTab},
    {u"windowclose", EventType::kWindowClose},
}};

}  // namespace

EventType EventTypeFromName(std::u16string_view name) {
  for (const auto& [text, type] : kNames) {
    if (text == name) return type;
  }
  return EventType::kNone;
}

std::u16string_view EventTypeName(EventType type) {
  for (const auto& [text, known] : kNames) {
    if (known == type) return text;
  }
  return {};
}

}  // namespace ui
