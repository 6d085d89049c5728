#pragma once

#include <string>

namespace engine {

// Keys reach a movie as they reached the plug-in's window: once the page has
// the keyboard (its window was activated) and nothing in it holds the focus,
// the page's first movie takes it, so the player types without clicking the
// movie first.
class FlashKeyboard {
 public:
  // The script that does it, run in each frame before the emulator's loader.
  static std::string Script();
};

}  // namespace engine
