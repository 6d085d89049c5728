// Attribute lists: every pair read must survive a write/read round trip.

#include <cstddef>
#include <cstdint>

#include "FuzzText.h"
#include "skin/values/AttributeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = FuzzUtf16(data, size);
  auto pairs = ui::ParseAttributeList(text);
  std::u16string list;
  for (const auto& pair : pairs) {
    // Names with "=" or values with a quote cannot be written back.
    if (pair.name.find(u'=') != std::u16string::npos || pair.value.find(u'"') != std::u16string::npos) __builtin_trap();
    ui::AppendAttributePair(list, pair.name, pair.value);
  }
  if (!list.empty() && ui::ParseAttributeList(std::u16string_view(list).substr(1)) != pairs) __builtin_trap();
  return 0;
}
