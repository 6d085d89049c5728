#pragma once

#include <string>

#include "forms/HostSettings.h"

namespace dor_eved {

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

}  // namespace dor_eved
