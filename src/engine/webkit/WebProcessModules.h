#pragma once

#include <string>

namespace engine {

// WebKit loads every module of the extension folder into each web process,
// and a module that cannot load there only leaves a warning on that
// process's standard error: the pages then run without the script bridge.
// Loading them once in the browser process at start-up turns that into a
// start failure the player is told about.

// True when every "*.so" in |folder| loads (its libraries found, its symbols
// resolved) and exports WebKit's extension entry point. Otherwise false, with
// the module's path and the loader's reason in |why|. A folder without
// modules passes: what it should hold is the caller's business.
bool CheckWebProcessModules(const std::string& folder, std::string* why);

}  // namespace engine
