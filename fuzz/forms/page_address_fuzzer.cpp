// Addresses come from web pages: every navigation of the login window is
// classified, and a game address carries the game window's title. Arbitrary
// UTF-16 (lone surrogates and NULs included) goes through both.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/GameTitle.h"
#include "forms/NavigationPolicy.h"
#include "skin_core/FuzzText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string address = FuzzUtf16(data, size);
  const dor_eved::NavigationDecision decision =
      dor_eved::ClassifyNavigation(address, dor_eved::HostSettings::Compiled());
  // A game address always opens the game window whatever else it names.
  if (address.find(u"m=game") != std::u16string::npos && decision != dor_eved::NavigationDecision::kOpenGame)
    std::abort();
  (void)dor_eved::IsWebAddress(address);
  if (std::optional<std::u16string> title = dor_eved::GameTitleFromAddress(address)) {
    if (address.find(u'|') == std::u16string::npos) std::abort();
  }
  (void)dor_eved::PercentDecodeBytes(address);
  return 0;
}
