#pragma once

#include <functional>
#include <string>

namespace platform {

// Where a player's own files go. The program folder may belong to the player
// (unpacked by hand) or to the system (installed by a package); in the second
// case the engine data and the identity come from the player's XDG folders.

// What the choice depends on, gathered from the process.
struct UserFolderFacts {
  std::u16string program_folder;  // The executable's folder, ending with "/".
  bool program_folder_writable = false;
  std::u16string home;             // Empty when unknown.
  std::u16string xdg_data_home;    // As set in the environment; empty when unset.
  std::u16string xdg_config_home;  // Likewise.
};

// The engine data folder, ending with "/": "cef_temp/" in the program folder
// when the player may write there, else "kestrune/cef_temp/" in the player's
// data folder. The program folder again when the player has no data folder.
std::u16string ChooseEngineDataFolder(const UserFolderFacts& facts);

// "kestrune/config.ini" in the player's config folder when |exists| finds it
// there, else "config.ini" in the program folder. ConfigFile's |exists| takes
// only a regular, readable, non-empty file: an empty or unreadable one, or a
// FIFO, does not hide the program folder's.
std::u16string ChooseConfigFile(const UserFolderFacts& facts,
                                const std::function<bool(const std::u16string&)>& exists);

// Accounts besides the default one ("profiles") keep everything in the
// player's folders, whatever the program folder allows: |profile| is a plain
// name (see IsProfileName); an empty one is the default account, for which
// the two choices above hold.

// Whether |name| may name a profile: 1 to 64 ASCII letters, digits, "-" and
// "_", so that it is always one folder name of its own.
bool IsProfileName(const std::u16string& name);

// "kestrune/profiles/NAME/" in the player's data folder; the program folder's
// "cef_temp/profiles/NAME/" when the player has no data folder.
std::u16string ChooseProfileDataFolder(const UserFolderFacts& facts, const std::u16string& profile);

// The identity file the player owns for |profile|: "kestrune/config.ini" in
// the config folder for the default account, "kestrune/profiles/NAME/config.ini"
// for a profile. Empty when the player has no config folder.
std::u16string OwnConfigFile(const UserFolderFacts& facts, const std::u16string& profile);

// OwnConfigFile when |exists| finds it, else "config.ini" in the program
// folder (the identity shipped with the program).
std::u16string ChooseProfileConfigFile(const UserFolderFacts& facts, const std::u16string& profile,
                                       const std::function<bool(const std::u16string&)>& exists);

// The facts of this process and player for |program_folder|.
UserFolderFacts CurrentUserFolderFacts(const std::u16string& program_folder);

// The player's pictures folder as "xdg-user-dir PICTURES" names it (the
// desktop's user-dirs.dirs), else "Pictures" in the home folder; no trailing
// "/".
std::u16string PicturesFolder();

// The two choices for this process and player.
std::u16string EngineDataFolder(const std::u16string& program_folder);
std::u16string ConfigFile(const std::u16string& program_folder);
// The same for |profile| (empty: the default account).
std::u16string EngineDataFolder(const std::u16string& program_folder, const std::u16string& profile);
std::u16string ConfigFile(const std::u16string& program_folder, const std::u16string& profile);
std::u16string OwnConfigFile(const std::u16string& program_folder, const std::u16string& profile);

}  // namespace platform
