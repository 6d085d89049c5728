/*
 * Works out where a player's engine data, identity file and pictures live. CurrentUserFolderFacts
 * gathers the environment, the home folder and the program folder's write access into a
 * UserFolderFacts; the Choose functions derive paths from those facts, leaving any look at the
 * disk to the |exists| they are given. The overloads that take a program folder join the two
 * halves, gathering the facts afresh on each call and passing IsUsableConfigFile where a config
 * file is chosen. Nothing here creates a folder.
 */
#include "platform/UserFolders.h"

#include <fcntl.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr char16_t kAppFolder[] = u"kestrune";
constexpr size_t kMaxProfileName = 64;

// An empty folder stays empty, since callers read that as "not known"; adding "/" would turn it
// into the root folder.
std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

// The XDG rule: the variable when it holds an absolute path, else the
// default under home. Empty when neither is known.
std::u16string XdgBase(const std::u16string& variable, const std::u16string& home,
                       const std::u16string& default_in_home) {
  // A relative value counts as unset: "data" with home "/home/me" gives "/home/me/.local/share/"
  // for the data folder, while "/srv/data" gives "/srv/data/".
  if (!variable.empty() && variable.front() == u'/') return WithSeparator(variable);
  if (home.empty() || home.front() != u'/') return {};
  return WithSeparator(CombinePath(home, default_in_home));
}

std::u16string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? FromUtf8(value) : std::u16string();
}

std::u16string HomeFolder() {
  std::u16string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, hence the fixed size instead.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry and reports that only through a null
  // |found|, so both are checked. The strings of |entry| lie in |buffer|, so the path must be
  // converted before this function returns.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  return FromUtf8(found->pw_dir);
}

// A config.ini of the player's that can stand for their identity: a regular
// file with something in it that we may read. Opened without blocking, so a
// FIFO in its place is passed over rather than waited on.
bool IsUsableConfigFile(const std::u16string& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // Asking the open descriptor rather than the path makes the answer hold for the very file that
  // was opened.
  const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  ::close(fd);
  return usable;
}

}  // namespace

std::u16string ChooseEngineDataFolder(const UserFolderFacts& facts) {
  std::u16string beside_program = facts.program_folder + u"cef_temp/";
  // Write access to the program folder wins even over a set XDG_DATA_HOME. Without it, home
  // "/home/me" and no variable give "/home/me/.local/share/kestrune/cef_temp/".
  if (facts.program_folder_writable) return beside_program;
  std::u16string data_home = XdgBase(facts.xdg_data_home, facts.home, u".local/share");
  if (data_home.empty()) return beside_program;
  return data_home + kAppFolder + u"/cef_temp/";
}

std::u16string ChooseConfigFile(const UserFolderFacts& facts,
                                const std::function<bool(const std::u16string&)>& exists) {
  return ChooseProfileConfigFile(facts, u"", exists);
}

bool IsProfileName(const std::u16string& name) {
  if (name.empty() || name.size() > kMaxProfileName) return false;
  for (char16_t c : name) {
    // Neither "." nor "/" passes, so a name such as "../x" cannot lead out of the profiles folder.
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                 c == u'_';
    if (!plain) return false;
  }
  return true;
}

std::u16string ChooseProfileDataFolder(const UserFolderFacts& facts, const std::u16string& profile) {
  if (profile.empty()) return ChooseEngineDataFolder(facts);
  std::u16string data_home = XdgBase(facts.xdg_data_home, facts.home, u".local/share");
  if (data_home.empty()) return facts.program_folder + u"cef_temp/profiles/" + profile + u"/";
  // |profile| goes into the path as given, so it must have passed IsProfileName before.
  return data_home + kAppFolder + u"/profiles/" + profile + u"/";
}

std::u16string OwnConfigFile(const UserFolderFacts& facts, const std::u16string& profile) {
  std::u16string config_home = XdgBase(facts.xdg_config_home, facts.home, u".config");
  if (config_home.empty()) return {};
  std::u16string folder = config_home + kAppFolder + u"/";
  if (!profile.empty()) folder += u"profiles/" + profile + u"/";
  return folder + u"config.ini";
}

std::u16string ChooseProfileConfigFile(const UserFolderFacts& facts, const std::u16string& profile,
                                       const std::function<bool(const std::u16string&)>& exists) {
  std::u16string own = OwnConfigFile(facts, profile);
  // An unknown config folder leaves |own| empty, and |exists| is then not asked. The program
  // folder's file is returned without asking |exists| about it, so the result may name a file that
  // is not there.
  if (!own.empty() && exists(own)) return own;
  return facts.program_folder + u"config.ini";
}

UserFolderFacts CurrentUserFolderFacts(const std::u16string& program_folder) {
  UserFolderFacts facts;
  facts.program_folder = program_folder;
  // access also refuses a missing folder or one on a read-only mount, so both count as not
  // writable.
  facts.program_folder_writable = ::access(ToUtf8(program_folder).c_str(), W_OK) == 0;
  facts.home = HomeFolder();
  facts.xdg_data_home = EnvironmentValue("XDG_DATA_HOME");
  facts.xdg_config_home = EnvironmentValue("XDG_CONFIG_HOME");
  return facts;
}

std::u16string PicturesFolder() {
  if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES); pictures && *pictures)
    return FromUtf8(pictures);
  return CombinePath(HomeFolder(), u"Pictures");
}

std::u16string EngineDataFolder(const std::u16string& program_folder) {
  return ChooseEngineDataFolder(CurrentUserFolderFacts(program_folder));
}

std::u16string ConfigFile(const std::u16string& program_folder) {
  return ChooseConfigFile(CurrentUserFolderFacts(program_folder), IsUsableConfigFile);
}

std::u16string EngineDataFolder(const std::u16string& program_folder, const std::u16string& profile) {
  return ChooseProfileDataFolder(CurrentUserFolderFacts(program_folder), profile);
}

std::u16string ConfigFile(const std::u16string& program_folder, const std::u16string& profile) {
  return ChooseProfileConfigFile(CurrentUserFolderFacts(program_folder), profile, IsUsableConfigFile);
}

std::u16string OwnConfigFile(const std::u16string& program_folder, const std::u16string& profile) {
  return OwnConfigFile(CurrentUserFolderFacts(program_folder), profile);
}

}  // namespace platform
