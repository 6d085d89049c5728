#pragma once

// Readers for the small value formats of layout attributes. Every reader is
// total: malformed text never fails loudly, it reads as the documented
// fallback (false, 0, "unchanged").

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "skin/values/Geometry.h"

namespace ui {

// Lengths ("width", "height"): the two words and their numeric forms.
inline constexpr int kLengthStretch = -1;  // fill the space offered
inline constexpr int kLengthAuto = -2;     // size to content

// True only for the exact text "true".
bool ReadBool(std::u16string_view text);

// Tri-state boolean: true for "true", false for "false", nullopt otherwise
// (the setting stays as it was).
std::optional<bool> ReadTriStateBool(std::u16string_view text);

// Optional leading whitespace, optional sign, decimal digits; stops at the
// first non-digit. No digits give 0; values beyond 32 bits saturate.
int ReadInt(std::u16string_view text);

// Like ReadInt, and reports how many characters were consumed (0 when no
// digits were found).
int ReadInt(std::u16string_view text, size_t* consumed);

// Unsigned decimal number as a C library would read it, reduced to 32 bits
// ("-1" gives 0xFFFFFFFF, overflow gives 0xFFFFFFFF).
uint32_t ReadUnsigned(std::u16string_view text);

// Reads |count| integers one after another; after each number except the
// last exactly one character is skipped, whatever it is. Numbers missing
// at the end of the text read as 0.
void ReadIntList(std::u16string_view text, int* out, size_t count);

Size ReadSize(std::u16string_view text);    // "cx,cy"
Point ReadPoint(std::u16string_view text);  // "x,y"
Rect ReadRect(std::u16string_view text);    // "left,top,right,bottom"

// Decimal fraction such as "0.6" (leading whitespace, optional sign, digits,
// optional point and digits). Malformed text gives 0.
double ReadFraction(std::u16string_view text);

// "stretch" -> kLengthStretch, "auto" -> kLengthAuto, otherwise an integer;
// -1 and -2 mean the same as the words. Other negative numbers are
// rejected: nullopt means "leave the length unchanged".
std::optional<int> ReadLength(std::u16string_view text);

// The colour literal of a "TextColor" value: the first character is skipped
// whatever it is, the rest is an unsigned hexadecimal number (optional
// leading whitespace, optional "0x", digits in either case). More than
// eight digits saturate to 0xFFFFFFFF; nothing readable gives 0.
Color ReadColorLiteral(std::u16string_view text);

// Enumerated words. A text that matches no word gives nullopt, which leaves
// the setting unchanged.
enum class HorAlign { kLeft, kCenter, kRight };
enum class VerAlign { kTop, kCenter, kBottom };
enum class ControlState { kNormal, kHot, kPushed, kDisabled };
enum class CursorType { kArrow, kHand, kIBeam };

// The state words in ControlState order; attribute names carry them too
// ("hotimage", "thumbpushedimage").
inline constexpr std::u16string_view kControlStateWords[] = {u"normal", u"hot", u"pushed", u"disabled"};
inline constexpr int kControlStateCount = static_cast<int>(std::size(kControlStateWords));

std::optional<HorAlign> ReadHorAlign(std::u16string_view text);      // "left" "center" "right"
std::optional<VerAlign> ReadVerAlign(std::u16string_view text);      // "top" "center" "bottom"
std::optional<ControlState> ReadControlState(std::u16string_view text);  // "normal" "hot" "pushed" "disabled"
std::optional<CursorType> ReadCursorType(std::u16string_view text);  // "arrow" "hand" "ibeam"

// Splits a space-separated list ("class", "type", "receiver"): runs of
// spaces count as one separator and there are no empty items. The views
// point into |text|.
std::vector<std::u16string_view> SplitWords(std::u16string_view text);

// Progress bars: a minimum not below the maximum raises the maximum to
// minimum + 1, and the value is clamped into the range.
struct ProgressRange {
  int min = 0;
  int max = 100;
  int value = 0;
  bool operator==(const ProgressRange&) const = default;
};
ProgressRange NormalizeProgressRange(int min, int max, int value);

// The filled part of a progress bar of |width| x |height| pixels, relative to
// the bar's top-left corner: from the left for a horizontal bar, from the
// bottom for a vertical one.
Rect ProgressFillRect(int width, int height, bool horizontal, const ProgressRange& range);

}  // namespace ui
