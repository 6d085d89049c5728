#pragma once

#include <string>

namespace dor_eved {

// Host names of the platform's sites, without scheme and trailing "/".
struct HostSettings {
  std::u16string platform_main_host;
  std::u16string payment_host;
  std::u16string game_host;

  // The hosts this client was built for.
  static const HostSettings& Compiled();
};

enum class NavigationDecision {
  kOpenGame,  // Hand the address to the game window and cancel here.
  kCancel,    // Refuse: the page stays where it was.
  kProceed,   // Let the login window load it.
};

// Classifies an address the login window is about to load. Every test is a
// plain, case-sensitive substring search in the whole address text; the first
// matching test wins.
NavigationDecision ClassifyNavigation(const std::u16string& address, const HostSettings& hosts);

// True for addresses whose scheme is "http:" or "https:", in any letter case:
// the only ones handed to the desktop's web browser.
bool IsWebAddress(const std::u16string& address);

// The login window's first address: plain concatenation, nothing escaped.
std::u16string AccessPageAddress(const std::u16string& start_url, const std::u16string& uid,
                                 const std::u16string& file_name);

// The start URL: "http://" + platform main host + "/game/s/wdAccess/?name=vopa".
std::u16string StartUrl(const HostSettings& hosts);

}  // namespace dor_eved
