#include "engine/flash/FlashLoader.h"

#include "engine/flash/FlashLoaderText.h"

namespace engine {

std::string FlashLoader::Script(const std::string& address_literal) {
  // The file is one function expression; it is called at once.
  return std::string(kFlashLoaderText) + "(" + address_literal + ");\n";
}

}  // namespace engine
