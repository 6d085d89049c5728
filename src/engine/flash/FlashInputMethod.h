#pragma once

#include <string>

namespace engine {

// Text an input method commits (Chinese, say) reaches a movie's text field
// once, and its unfinished text never does. The emulator keeps the keyboard
// in a hidden text box of its own while a movie has it, so WebKit's input
// method commits there; the emulator turns every change of that box into
// typed characters, its preedit included, and takes the input method's own
// key presses for keys of the movie. The script hands the movie only what
// was committed.
class FlashInputMethod {
 public:
  // The script that does it, run in each frame before the emulator's loader.
  static std::string Script();
};

}  // namespace engine
