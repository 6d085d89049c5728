#pragma once

// Turns fuzzer bytes into UTF-16: pairs of bytes, so that every code unit
// (lone surrogates included) can appear.

#include <cstddef>
#include <cstdint>
#include <string>

inline std::u16string FuzzUtf16(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return text;
}
