#include "forms/NavigationPolicy.h"

namespace dor_eved {

namespace {

bool Contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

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

const HostSettings& HostSettings::Compiled() {
  static const HostSettings hosts{KESTRUNE_PLATFORM_MAIN_HOST, KESTRUNE_PAYMENT_HOST, KESTRUNE_GAME_HOST};
  return hosts;
}

NavigationDecision ClassifyNavigation(const std::u16string& address, const HostSettings& hosts) {
  if (Contains(address, u"m=game")) return NavigationDecision::kOpenGame;
  if (Contains(address, u"mg/s/new_server/")) return NavigationDecision::kCancel;
  if (Contains(address, hosts.platform_main_host + u"/kefu/")) return NavigationDecision::kCancel;
  if (Contains(address, hosts.payment_host)) return NavigationDecision::kCancel;
  if (Contains(address, hosts.game_host)) {
    return Contains(address, hosts.game_host + u"/wd/") ? NavigationDecision::kProceed
                                                         : NavigationDecision::kCancel;
  }
  return NavigationDecision::kProceed;
}

bool IsWebAddress(const std::u16string& address) {
  return StartsWithNoCase(address, u"http:") || StartsWithNoCase(address, u"https:");
}

std::u16string AccessPageAddress(const std::u16string& start_url, const std::u16string& uid,
                                 const std::u16string& file_name) {
  return start_url + u"&uid=" + uid + u"&suid=" + file_name;
}

std::u16string StartUrl(const HostSettings& hosts) {
  return u"http://" + hosts.platform_main_host + u"/game/s/wdAccess/" + u"?name=vopa";
}

}  // namespace dor_eved
