// Image descriptions and the modifier texts applied on top of them.

#include <cstddef>
#include <cstdint>

#include "FuzzText.h"
#include "skin/values/ImageAttribute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = FuzzUtf16(data, size);
  ui::ImageAttribute image = ui::ParseImageDescription(text);
  if (image.description != text) __builtin_trap();
  image.Modify(text);
  image.Modify(ui::MakeDestSourceModifier(image.dest));
  return 0;
}
