// Renaming generic device fonts in movies from any site: whatever the bytes,
// no read outside them, and what is rewritten is a well-formed uncompressed
// movie of its stated length that needs no second pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/flash/SwfFontNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view swf(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> shown = engine::SwfFontNames::Rewrite(swf);
  if (!shown) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(shown->data());
  size_t length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<size_t>(bytes[7]) << 24;
  if (shown->compare(0, 3, "FWS") != 0 || length != shown->size()) std::abort();
  if (engine::SwfFontNames::Rewrite(*shown)) std::abort();
  return 0;
}
