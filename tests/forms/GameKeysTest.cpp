/*
 * Feeds GameKeyOf a table of key and modifier pairs and compares the command it returns, with
 * kNone meaning that the key stays with the game. One loop checks each row by itself, so a new
 * shortcut needs its own row plus rows for the near misses around it.
 */
#include <gtest/gtest.h>

#include "forms/GameKeys.h"
#include "platform/window/WindowMessages.h"

using dor_eved::GameKey;
using dor_eved::GameKeyOf;
using namespace platform;

// The window's own keys, and the near misses a game must still get.
TEST(GameKeysTest, CommandsHoldCtrlOrAreFunctionKeys) {
  struct Case {
    // Modifiers count as a set, not as single flags: 'S' needs Ctrl and Alt together, and added
    // Shift is accepted with VK_OEM_PLUS but turns '0' into kNone.
    WPARAM key;
    LPARAM modifiers;
    GameKey expected;
  } cases[] = {
      {VK_OEM_PLUS, MOD_CONTROL, GameKey::kZoomIn},
      {VK_OEM_PLUS, MOD_CONTROL | MOD_SHIFT, GameKey::kZoomIn},  // "+" on most layouts
      {VK_ADD, MOD_CONTROL, GameKey::kZoomIn},
      {VK_OEM_MINUS, MOD_CONTROL, GameKey::kZoomOut},
      {VK_SUBTRACT, MOD_CONTROL, GameKey::kZoomOut},
      {'0', MOD_CONTROL, GameKey::kZoomReset},
      {VK_F5, 0, GameKey::kReload},
      {VK_F5, MOD_CONTROL, GameKey::kReloadIgnoreCache},
      {'S', MOD_CONTROL | MOD_ALT, GameKey::kScreenshot},
      {'M', MOD_CONTROL, GameKey::kToggleMute},
      // The game's own.
      {VK_OEM_PLUS, 0, GameKey::kNone},
      {'0', 0, GameKey::kNone},
      {'M', 0, GameKey::kNone},
      {'S', MOD_CONTROL, GameKey::kNone},
      {'S', MOD_ALT, GameKey::kNone},
      {'M', MOD_CONTROL | MOD_ALT, GameKey::kNone},
      {VK_F5, MOD_ALT, GameKey::kNone},
      {VK_F5, MOD_SHIFT, GameKey::kNone},
      {'0', MOD_CONTROL | MOD_SHIFT, GameKey::kNone},
      {'A', MOD_CONTROL, GameKey::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameKeyOf(c.key, c.modifiers), c.expected) << "key " << c.key << " modifiers " << c.modifiers;
}
