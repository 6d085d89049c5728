/*
 * Maps a key and its modifier bits to a game window command without keeping state; kNone makes the
 * window pass the key on.
 */
#include "forms/GameKeys.h"

#include "platform/window/WindowMessages.h"

namespace dor_eved {

using namespace platform;

namespace {

// Shift is left free where the key needs it: "+" is Shift+"=" on most
// layouts.
GameKey ControlKey(WPARAM key, LPARAM modifiers) {
  const bool shift = modifiers & MOD_SHIFT;
  switch (key) {
    case VK_OEM_PLUS:
    case VK_ADD:
      return GameKey::kZoomIn;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return GameKey::kZoomOut;
    case '0':
      // Unlike the zoom steps, the commands from here on refuse Shift.
      return shift ? GameKey::kNone : GameKey::kZoomReset;
    case 'M':
      return shift ? GameKey::kNone : GameKey::kToggleMute;
    case VK_F5:
      return shift ? GameKey::kNone : GameKey::kReloadIgnoreCache;
    default:
      return GameKey::kNone;
  }
}

}  // namespace

GameKey GameKeyOf(WPARAM virtual_key, LPARAM modifiers) {
  const bool control = modifiers & MOD_CONTROL;
  const bool alt = modifiers & MOD_ALT;
  // Tested before Ctrl alone, otherwise Ctrl+Alt+M would reach ControlKey and toggle the mute.
  if (control && alt) return virtual_key == 'S' && !(modifiers & MOD_SHIFT) ? GameKey::kScreenshot : GameKey::kNone;
  if (control) return ControlKey(virtual_key, modifiers);
  if (!alt && !(modifiers & MOD_SHIFT) && virtual_key == VK_F5) return GameKey::kReload;
  return GameKey::kNone;
}

}  // namespace dor_eved
