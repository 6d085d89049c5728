/*
 * Converts UTF-16 attribute text into numbers, rectangles, colours, lengths and enumerators, and
 * works out progress bar geometry. Decimal integers go through ReadDigits, which saturates one
 * step past what its caller can represent, so that overflow stays distinguishable from the largest
 * value. ReadInt reports how far it got, which lets ReadIntList walk a separated list, and the
 * size, point and rectangle readers are thin layers over that. Words must match in full and in
 * case. No state is kept between calls.
 */
#include "skin/values/ValueReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ui {

namespace {

// The C library's notion of leading whitespace for numbers.
bool IsNumberSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

size_t SkipNumberSpace(std::u16string_view text, size_t i) {
  while (i < text.size() && IsNumberSpace(text[i])) ++i;
  return i;
}

// Reads an optional sign and decimal digits at |i|; the magnitude saturates
// at |limit|. Returns the index after the digits, or |i| when there are none.
size_t ReadDigits(std::u16string_view text, size_t i, uint64_t limit, bool* negative, uint64_t* magnitude) {
  *negative = false;
  *magnitude = 0;
  size_t start = i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    *negative = text[i] == u'-';
    ++i;
  }
  // Remembering where the digits begin separates a lone sign from a number: "-" advances |i| but
  // finds no digit, so |start| is returned and the sign counts as unread.
  size_t digits = i;
  // Capping at every digit also keeps the arithmetic in range: callers pass limits of at most
  // 2^32, so ten times the magnitude plus a digit fits 64 bits however long the text is.
  while (i < text.size() && IsDigit(text[i])) {
    *magnitude = std::min<uint64_t>(*magnitude * 10 + (text[i] - u'0'), limit);
    ++i;
  }
  return i == digits ? start : i;
}

// The position of the matching word is cast straight to the enumerator, so each word table must
// list its words in the order of its enum, which must count up from 0.
template <typename Enum, size_t N>
std::optional<Enum> ReadWord(std::u16string_view text, const std::u16string_view (&words)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (text == words[i]) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

bool ReadBool(std::u16string_view text) {
  return text == u"true";
}

std::optional<bool> ReadTriStateBool(std::u16string_view text) {
  if (text == u"true") return true;
  if (text == u"false") return false;
  return std::nullopt;
}

// The consumed count includes leading whitespace and the sign: "  -12px" returns -12 and reports
// 5.
int ReadInt(std::u16string_view text, size_t* consumed) {
  size_t start = SkipNumberSpace(text, 0);
  bool negative = false;
  uint64_t magnitude = 0;
  // The limit is 2147483648, the magnitude of INT_MIN and one more than INT_MAX.
  size_t end = ReadDigits(text, start, uint64_t{INT_MAX} + 1, &negative, &magnitude);
  if (end == start) {
    if (consumed) *consumed = 0;
    return 0;
  }
  if (consumed) *consumed = end;
  // A magnitude of 2147483648 does not fit an int before negation, so it is answered with INT_MIN
  // directly, as is anything below.
  if (negative) return magnitude > uint64_t{INT_MAX} ? INT_MIN : -static_cast<int>(magnitude);
  return magnitude > uint64_t{INT_MAX} ? INT_MAX : static_cast<int>(magnitude);
}

int ReadInt(std::u16string_view text) {
  return ReadInt(text, nullptr);
}

uint32_t ReadUnsigned(std::u16string_view text) {
  size_t start = SkipNumberSpace(text, 0);
  bool negative = false;
  uint64_t magnitude = 0;
  size_t end = ReadDigits(text, start, uint64_t{UINT32_MAX} + 1, &negative, &magnitude);
  if (end == start) return 0;
  // Overflow is decided before the sign is looked at, so "-4294967296" gives UINT32_MAX too.
  if (magnitude > UINT32_MAX) return UINT32_MAX;
  uint32_t value = static_cast<uint32_t>(magnitude);
  // Unsigned subtraction wraps modulo 2^32, so "-4294967295" gives 1.
  return negative ? 0u - value : value;
}

// |out| must have room for |count| values, and all of them are written. "10,20" read as four gives
// 10, 20, 0, 0, and "1,,3" read as three gives 1, 0, 3.
void ReadIntList(std::u16string_view text, int* out, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count; ++n) {
    // The step over a separator can land one past the end, where substr would throw; at exactly
    // the end it returns an empty view, which reads as 0.
    if (pos > text.size()) pos = text.size();
    size_t consumed = 0;
    out[n] = ReadInt(text.substr(pos), &consumed);
    // A field without digits is empty: its separator follows at once.
    pos += consumed + 1;
  }
}

Size ReadSize(std::u16string_view text) {
  int v[2];
  ReadIntList(text, v, 2);
  return Size{v[0], v[1]};
}

Point ReadPoint(std::u16string_view text) {
  int v[2];
  ReadIntList(text, v, 2);
  return Point{v[0], v[1]};
}

Rect ReadRect(std::u16string_view text) {
  int v[4];
  ReadIntList(text, v, 4);
  return Rect{v[0], v[1], v[2], v[3]};
}

double ReadFraction(std::u16string_view text) {
  size_t i = SkipNumberSpace(text, 0);
  double sign = 1.0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') sign = -1.0;
    ++i;
  }
  double value = 0.0;
  while (i < text.size() && IsDigit(text[i])) value = value * 10.0 + (text[i++] - u'0');
  if (i < text.size() && text[i] == u'.') {
    double scale = 0.1;
    // Each digit is weighted by its place: "-0.25" adds 2 * 0.1 and 5 * 0.01 and gets its sign
    // last. Exponents are not understood, so "1e3" reads as 1.
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10.0) value += (text[i] - u'0') * scale;
  }
  return sign * value;
}

std::optional<int> ReadLength(std::u16string_view text) {
  if (text == u"stretch") return kLengthStretch;
  if (text == u"auto") return kLengthAuto;
  int value = ReadInt(text);
  // Only negative numbers are rejected. Text without digits, such as "wide", reads as 0 and is
  // returned as a real length of 0.
  if (value < 0 && value != kLengthStretch && value != kLengthAuto) return std::nullopt;
  return value;
}

Color ReadColorLiteral(std::u16string_view text) {
  if (text.empty()) return 0;
  // Starting at index 1 is valid because empty text has already returned. A literal written
  // without a leading mark loses its first digit: "FF" gives 0xF.
  size_t i = SkipNumberSpace(text, 1);
  // "0x" counts as a prefix only when a digit follows, as in strtoul.
  if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
      HexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t value = 0;
  for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
    // Saturation goes by value, not by digit count, so leading zeros do not trigger it.
    value = std::min<uint64_t>(value * 16 + HexDigit(text[i]), uint64_t{UINT32_MAX} + 1);
  }
  return value > UINT32_MAX ? UINT32_MAX : static_cast<Color>(value);
}

std::optional<HorAlign> ReadHorAlign(std::u16string_view text) {
  static constexpr std::u16string_view kWords[] = {u"left", u"center", u"right"};
  return ReadWord<HorAlign>(text, kWords);
}

std::optional<VerAlign> ReadVerAlign(std::u16string_view text) {
  static constexpr std::u16string_view kWords[] = {u"top", u"center", u"bottom"};
  return ReadWord<VerAlign>(text, kWords);
}

std::optional<ControlState> ReadControlState(std::u16string_view text) {
  return ReadWord<ControlState>(text, kControlStateWords);
}

std::optional<CursorType> ReadCursorType(std::u16string_view text) {
  static constexpr std::u16string_view kWords[] = {u"arrow", u"hand", u"ibeam"};
  return ReadWord<CursorType>(text, kWords);
}

std::vector<std::u16string_view> SplitWords(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    // Trailing spaces leave |start| at the end of the text, and this test keeps them from adding
    // an empty item.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

ProgressRange NormalizeProgressRange(int min, int max, int value) {
  if (min >= max) {
    // INT_MAX + 1 would overflow, so the minimum steps down instead and the range becomes INT_MAX
    // - 1 to INT_MAX. In the ordinary case 5, 5, 9 becomes the range 5 to 6 with value 6.
    if (min == INT_MAX) min = INT_MAX - 1;
    max = min + 1;
  }
  value = std::clamp(value, min, max);
  return ProgressRange{min, max, value};
}

// Expects a range whose value lies within its bounds, as NormalizeProgressRange returns it. The
// 64-bit products hold even the full int span times the largest width. Division truncates: 25 of 0
// to 100 on 200 pixels fills 50.
Rect ProgressFillRect(int width, int height, bool horizontal, const ProgressRange& range) {
  int64_t span = int64_t{range.max} - range.min;
  int64_t done = int64_t{range.value} - range.min;
  if (span <= 0) return Rect{};
  if (horizontal) {
    int filled = static_cast<int>(done * std::max(width, 0) / span);
    return Rect{0, 0, filled, height};
  }
  int filled = static_cast<int>(done * std::max(height, 0) / span);
  // The top edge moves while the bottom stays fixed: a height of 80 with 20 filled gives a
  // rectangle from 60 to 80.
  return Rect{0, height - filled, width, height};
}

}  // namespace ui
