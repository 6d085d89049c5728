#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/Text.h"
#include "platform/UserFolders.h"

using platform::ChooseConfigFile;
using platform::ChooseEngineDataFolder;
using platform::UserFolderFacts;

namespace {

constexpr char16_t kProgram[] = u"/usr/lib/kestrune/";

TEST(UserFoldersTest, EngineDataFolder) {
  struct Case {
    bool writable;
    std::u16string home, xdg_data_home, expected;
  } cases[] = {
      // A program folder the player may write to keeps its data beside it.
      {true, u"/home/p", u"/data", u"/usr/lib/kestrune/cef_temp/"},
      {false, u"/home/p", u"", u"/home/p/.local/share/kestrune/cef_temp/"},
      {false, u"/home/p/", u"", u"/home/p/.local/share/kestrune/cef_temp/"},
      {false, u"/home/p", u"/data", u"/data/kestrune/cef_temp/"},
      {false, u"/home/p", u"/data/", u"/data/kestrune/cef_temp/"},
      {false, u"", u"/data", u"/data/kestrune/cef_temp/"},
      // A relative XDG path is invalid and ignored.
      {false, u"/home/p", u"data", u"/home/p/.local/share/kestrune/cef_temp/"},
      // Nowhere else to go: the program folder, where the engine may fail on its own.
      {false, u"", u"", u"/usr/lib/kestrune/cef_temp/"},
      {false, u"relative", u"data", u"/usr/lib/kestrune/cef_temp/"},
  };
  for (const auto& c : cases) {
    UserFolderFacts facts{kProgram, c.writable, c.home, c.xdg_data_home, u"/config"};
    EXPECT_EQ(ChooseEngineDataFolder(facts), c.expected)
        << c.writable << " " << platform::ToUtf8(c.home) << " " << platform::ToUtf8(c.xdg_data_home);
  }
}

TEST(UserFoldersTest, ConfigFile) {
  struct Case {
    bool writable;
    std::u16string home, xdg_config_home;
    std::set<std::u16string> existing;
    std::u16string expected;
  } cases[] = {
      {false, u"/home/p", u"", {u"/home/p/.config/kestrune/config.ini"}, u"/home/p/.config/kestrune/config.ini"},
      // The player's own identity wins in a program folder of their own too.
      {true, u"/home/p", u"", {u"/home/p/.config/kestrune/config.ini"}, u"/home/p/.config/kestrune/config.ini"},
      {false, u"/home/p", u"/cfg", {u"/cfg/kestrune/config.ini"}, u"/cfg/kestrune/config.ini"},
      // Only the folder the XDG rules name counts.
      {false, u"/home/p", u"/cfg", {u"/home/p/.config/kestrune/config.ini"}, u"/usr/lib/kestrune/config.ini"},
      {false, u"/home/p", u"cfg", {u"/home/p/.config/kestrune/config.ini"}, u"/home/p/.config/kestrune/config.ini"},
      {false, u"/home/p", u"", {}, u"/usr/lib/kestrune/config.ini"},
      {false, u"", u"", {u"/.config/kestrune/config.ini"}, u"/usr/lib/kestrune/config.ini"},
  };
  for (const auto& c : cases) {
    UserFolderFacts facts{kProgram, c.writable, c.home, u"/data", c.xdg_config_home};
    auto exists = [&](const std::u16string& path) { return c.existing.count(path) > 0; };
    EXPECT_EQ(ChooseConfigFile(facts, exists), c.expected)
        << platform::ToUtf8(c.home) << " " << platform::ToUtf8(c.xdg_config_home);
  }
}

// The player's own config.ini counts only when it can stand for their
// identity; anything else in its place leaves the program folder's.
TEST(UserFoldersTest, ConfigFileOfThePlayerOnlyWhenARegularReadableFileWithContent) {
  char pattern[] = "/tmp/kestrune-folders-XXXXXX";
  const std::string root = mkdtemp(pattern);
  const std::string own = root + "/kestrune/config.ini";
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_value = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  const std::u16string program = platform::FromUtf8(root + "/program/");
  const std::u16string program_file = program + u"config.ini";

  const struct {
    const char* what;
    std::function<void()> make;
    bool own_counts;
    bool needs_unprivileged;
  } kCases[] = {
      {"regular", [&] { std::ofstream(own) << "[vopa]\nuid=1\n"; }, true, false},
      {"missing", [] {}, false, false},
      {"empty", [&] { std::ofstream(own).flush(); }, false, false},
      {"fifo", [&] { mkfifo(own.c_str(), 0600); }, false, false},
      {"folder", [&] { mkdir(own.c_str(), 0700); }, false, false},
      {"unreadable", [&] { std::ofstream(own) << "[vopa]\nuid=1\n"; chmod(own.c_str(), 0); }, false, true},
  };
  for (const auto& c : kCases) {
    if (c.needs_unprivileged && geteuid() == 0) continue;  // root reads anything
    mkdir((root + "/kestrune").c_str(), 0700);
    c.make();
    EXPECT_EQ(platform::ConfigFile(program), c.own_counts ? platform::FromUtf8(own) : program_file) << c.what;
    std::filesystem::remove_all(root + "/kestrune");
  }

  if (saved) setenv("XDG_CONFIG_HOME", saved_value.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(root);
}

TEST(UserFoldersTest, ProfileNames) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"alice", true}, {u"Alt_2-b", true}, {std::u16string(64, u'a'), true},
      {u"", false}, {std::u16string(65, u'a'), false}, {u"..", false}, {u"a/b", false},
      {u"a b", false}, {u"-", true}, {u"ä", false}, {u"a.b", false}, {u"a\n", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(platform::IsProfileName(name), valid) << platform::ToUtf8(name);
}

TEST(UserFoldersTest, ProfileFolders) {
  // A profile's data is the player's whatever the program folder allows; the
  // default account keeps its own choice.
  UserFolderFacts writable{kProgram, true, u"/home/p", u"", u""};
  EXPECT_EQ(platform::ChooseProfileDataFolder(writable, u"alt"), u"/home/p/.local/share/kestrune/profiles/alt/");
  EXPECT_EQ(platform::ChooseProfileDataFolder(writable, u""), u"/usr/lib/kestrune/cef_temp/");
  UserFolderFacts xdg{kProgram, false, u"/home/p", u"/data", u"/cfg"};
  EXPECT_EQ(platform::ChooseProfileDataFolder(xdg, u"alt"), u"/data/kestrune/profiles/alt/");
  UserFolderFacts homeless{kProgram, false, u"", u"", u""};
  EXPECT_EQ(platform::ChooseProfileDataFolder(homeless, u"alt"), u"/usr/lib/kestrune/cef_temp/profiles/alt/");

  EXPECT_EQ(platform::OwnConfigFile(xdg, u"alt"), u"/cfg/kestrune/profiles/alt/config.ini");
  EXPECT_EQ(platform::OwnConfigFile(xdg, u""), u"/cfg/kestrune/config.ini");
  EXPECT_EQ(platform::OwnConfigFile(homeless, u"alt"), u"");

  // Another account's identity, the default one's included, is never read
  // for a profile: without its own file it gets the one shipped with the program.
  std::set<std::u16string> existing{u"/cfg/kestrune/config.ini", u"/cfg/kestrune/profiles/b/config.ini"};
  auto exists = [&](const std::u16string& path) { return existing.count(path) > 0; };
  EXPECT_EQ(platform::ChooseProfileConfigFile(xdg, u"b", exists), u"/cfg/kestrune/profiles/b/config.ini");
  EXPECT_EQ(platform::ChooseProfileConfigFile(xdg, u"alt", exists), u"/usr/lib/kestrune/config.ini");
  EXPECT_EQ(platform::ChooseProfileConfigFile(xdg, u"", exists), u"/cfg/kestrune/config.ini");
  EXPECT_EQ(platform::ChooseProfileConfigFile(homeless, u"b", exists), u"/usr/lib/kestrune/config.ini");
}

}  // namespace
