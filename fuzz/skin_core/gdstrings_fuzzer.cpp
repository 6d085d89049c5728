// Loading a language strings file from memory, then looking up ids found
// in it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin/resources/GlobalManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ui::GlobalManager::LoadStringTableFromText(text);
  ui::GlobalManager::GetText(u"STRID_CEF_BACK");
  size_t eq = text.find('=');
  if (eq != std::string_view::npos) {
    std::u16string id(text.begin(), text.begin() + eq);
    ui::GlobalManager::GetText(id);
  }
  return 0;
}
