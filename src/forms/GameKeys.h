#pragma once

#include "platform/window/WindowTypes.h"

namespace dor_eved {

// What a key press means in the game window, before the page and a focused
// movie see it. Flash games take letters, digits, arrows and the space bar
// without modifiers, so each command holds Ctrl or is a function key.
enum class GameKey {
  kNone,
  kZoomIn,             // Ctrl+"=", Ctrl+"+", Ctrl+keypad "+"
  kZoomOut,            // Ctrl+"-", Ctrl+keypad "-"
  kZoomReset,          // Ctrl+"0"
  kReload,             // F5
  kReloadIgnoreCache,  // Ctrl+F5
  kScreenshot,         // Ctrl+Alt+S
  kToggleMute,         // Ctrl+M
};

// |virtual_key| and |modifiers| as WM_PREVIEWKEYDOWN carries them.
GameKey GameKeyOf(platform::WPARAM virtual_key, platform::LPARAM modifiers);

}  // namespace dor_eved
