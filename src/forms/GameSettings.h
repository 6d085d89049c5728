#pragma once

#include <string>

namespace dor_eved {

// What the player sets in the game window, kept per account in "game.ini"
// beside the account's own identity file: the page zoom per game host
// (section "zoom", the host as key, in percent) and the player's own mute
// (section "sound", key "muted"). Each read and change goes to the file
// (a change through platform::SettingsWriter, off the UI thread), so two game
// windows of one account do not undo each other's changes.
class GameSettings {
 public:
  // |path| empty: nothing is kept, the defaults hold.
  explicit GameSettings(std::u16string path) : path_(std::move(path)) {}

  // The file of |account| (empty: the default account); empty when the
  // player has no config folder.
  static std::u16string PathFor(const std::u16string& account);
  // The host (and port) of a page address, lower case: "127.0.0.1:8631" for
  // "http://127.0.0.1:8631/game/?a|b"; empty for an address without one.
  static std::u16string HostOf(const std::u16string& address);

  // Percent; PageZoom::kDefault when none is kept.
  int Zoom(const std::u16string& host) const;
  // False when nothing is kept (no file).
  bool SetZoom(const std::u16string& host, int percent) const;
  bool Muted() const;
  bool SetMuted(bool muted) const;

 private:
  std::u16string path_;
};

}  // namespace dor_eved
