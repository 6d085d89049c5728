#pragma once

#include <string>
#include <vector>

namespace engine {

// The languages pages are offered, as language tags ("zh-CN"), from the
// locale names the C library knows for the player ("zh_CN.UTF-8", "zh_CN",
// "zh", "C"), most preferred first. "C" and "POSIX" name no language; when
// nothing else is left the answer is "en-US" (pages and the Flash emulator
// need at least one real language).
std::vector<std::string> PreferredLanguages(const std::vector<std::string>& locale_names);

// The same for the running process's locale.
std::vector<std::string> PreferredLanguagesOfProcess();

}  // namespace engine
