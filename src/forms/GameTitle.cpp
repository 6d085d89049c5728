/*
 * Turns the text after the address's first "|" into a window title. GameTitleFromAddress splits it
 * at the next "|", and each part passes through PercentDecodeBytes and then a conversion from the
 * locale's character set before the two are joined with "-".
 */
#include "forms/GameTitle.h"

#include "platform/Text.h"

namespace dor_eved {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads |text| the way a C library reads a hexadecimal number: leading white
// space, an optional sign, then digits up to the first non-digit.
std::optional<unsigned char> ReadHexByte(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  bool any = false;
  for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
    value = value * 16 + HexDigit(text[i]);
    any = true;
  }
  if (!any) return std::nullopt;
  // The cast wraps a negative number: "-1" gives 255. At most two characters come in, so |value|
  // stays within 255.
  return static_cast<unsigned char>(negative ? -value : value);
}

// Bytes are gathered for the whole part before the conversion, since one character may span
// several escapes.
std::u16string DecodePart(const std::u16string& part) {
  return platform::FromLocaleBytes(PercentDecodeBytes(part));
}

}  // namespace

std::string PercentDecodeBytes(const std::u16string& part) {
  std::string bytes;
  for (char16_t unit : part) bytes += static_cast<char>(unit & 0xFF);
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      out += bytes[i];
      continue;
    }
    // For a final "%", i + 1 equals the size and substr gives an empty text instead of throwing.
    std::string digits = bytes.substr(i + 1, 2);
    auto byte = ReadHexByte(digits);
    if (!byte) {
      // Not an escape: keep the "%" rather than invent a byte.
      out += '%';
      continue;
    }
    out += static_cast<char>(*byte);
    // Both characters are skipped even if only the first was a digit: "%4G" gives byte 4 and drops
    // the "G".
    i += digits.size();
  }
  return out;
}

std::optional<std::u16string> GameTitleFromAddress(const std::u16string& address) {
  size_t bar = address.find(u'|');
  if (bar == std::u16string::npos) return std::nullopt;
  std::u16string rest = address.substr(bar + 1);
  size_t second = rest.find(u'|');
  std::u16string first_part = second == std::u16string::npos ? rest : rest.substr(0, second);
  // Later bars stay in the second part: "x|A|B|C" gives "A-B|C".
  std::u16string second_part = second == std::u16string::npos ? rest : rest.substr(second + 1);
  return DecodePart(first_part) + u"-" + DecodePart(second_part);
}

std::u16string TitleWithAccount(const std::u16string& title, const std::u16string& account) {
  if (account.empty()) return title;
  return title + u" (" + account + u")";
}

}  // namespace dor_eved
