#pragma once

#include <string>

namespace engine {

// The small script every frame gets in place of the Flash emulator: it
// watches the frame for Flash content and loads the emulator the first time
// some appears (see FlashLoader.js).
class FlashLoader {
 public:
  // The loader's source, ready to run; |address_literal| is the emulator
  // script's address as a JavaScript string literal.
  static std::string Script(const std::string& address_literal);
};

}  // namespace engine
