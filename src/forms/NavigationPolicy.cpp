/*
 * ClassifyNavigation runs an address through an ordered list of substring tests and lets it load
 * when none matches, while IsWebAddress looks at the scheme alone.
 */
#include "forms/NavigationPolicy.h"

namespace dor_eved {

namespace {

bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

// Only |text| is lowered, and only A to Z, so |prefix| must be given in lower case.
bool StartsWithNoCase(const std::u16string& text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

NavigationDecision ClassifyNavigation(const std::u16string& address, const HostSettings& hosts) {
  // Tested first, so a matching address opens the game even on a host refused below.
  if (Contains(address, u"m=game")) return NavigationDecision::kOpenGame;
  if (Contains(address, u"mg/s/new_server/")) return NavigationDecision::kCancel;
  if (Contains(address, hosts.platform_main_host + u"/kefu/")) return NavigationDecision::kCancel;
  if (Contains(address, hosts.payment_host)) return NavigationDecision::kCancel;
  if (Contains(address, hosts.game_host)) {
    // On the game host, only addresses with "/wd/" right after the host name load.
    return Contains(address, hosts.game_host + u"/wd/") ? NavigationDecision::kProceed
                                                         : NavigationDecision::kCancel;
  }
  return NavigationDecision::kProceed;
}

bool IsWebAddress(const std::u16string& address) {
  return StartsWithNoCase(address, u"http:") || StartsWithNoCase(address, u"https:");
}

}  // namespace dor_eved
