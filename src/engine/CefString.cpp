/*
 * Converts between the UTF-16 text held and UTF-8, one code point at a time, putting U+FFFD where
 * the input is ill-formed.
 */
#include "engine/CefString.h"

#include <glib.h>

namespace {

// UTF-16 → UTF-8, replacing unpaired surrogates with U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
  char buffer[6];
  out.append(buffer, g_unichar_to_utf8(c, buffer));
}

}  // namespace

std::string CefString::ToString() const {
  std::string out;
  out.reserve(text_.size());
  for (size_t i = 0; i < text_.size(); ++i) {
    char32_t c = text_[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text_.size() && text_[i + 1] >= 0xDC00 && text_[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text_[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

void CefString::FromString(std::string_view utf8) {
  text_.clear();
  text_.reserve(utf8.size());
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      text_.push_back(u'\uFFFD');
      // Skips a single byte, so decoding resumes at the next one: a cut-off sequence E2 82 becomes
      // two U+FFFD.
      ++p;
      continue;
    }
    if (c >= 0x10000) {
      text_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text_.push_back(static_cast<char16_t>(c));
    }
    p = g_utf8_next_char(p);
  }
}
