#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "forms/GameSettings.h"
#include "platform/SettingsWriter.h"
#include "platform/Text.h"

using dor_eved::GameSettings;

TEST(GameSettingsTest, HostOfAnAddress) {
  struct Case {
    const char16_t* address;
    const char16_t* host;
  } cases[] = {
      {u"http://127.0.0.1:8631/game/flash/?m=game&sid=2|A|B", u"127.0.0.1:8631"},
      {u"HTTPS://Game.Example.COM?x=1", u"game.example.com"},
      {u"http://g.test|A|B", u"g.test"},
      {u"http://user@g.test:80/", u"g.test:80"},
      {u"about:blank", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(GameSettings::HostOf(c.address), c.host) << platform::ToUtf8(c.address);
}

// Levels per host and the mute in one file, read again by a second reader;
// a hand-edited level snaps to a step, and no file means the defaults.
TEST(GameSettingsTest, KeptPerHostAndReadBackThroughTheFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestrune_game_settings";
  std::filesystem::remove_all(folder);
  const std::u16string path = platform::FromUtf8((folder / "account" / "game.ini").string());
  const GameSettings writer(path);
  EXPECT_EQ(writer.Zoom(u"a.test"), 100);
  EXPECT_FALSE(writer.Muted());
  ASSERT_TRUE(writer.SetZoom(u"a.test", 125));
  ASSERT_TRUE(writer.SetZoom(u"[::1]:80", 67));
  ASSERT_TRUE(writer.SetMuted(true));

  const GameSettings reader(path);
  EXPECT_EQ(reader.Zoom(u"a.test"), 125);
  EXPECT_EQ(reader.Zoom(u"[::1]:80"), 67);
  EXPECT_EQ(reader.Zoom(u"b.test"), 100);
  EXPECT_TRUE(reader.Muted());
  ASSERT_TRUE(reader.SetZoom(u"a.test", 100));
  EXPECT_EQ(writer.Zoom(u"a.test"), 100);

  platform::SettingsWriter::Get().Flush();  // A hand edit comes after the client's own writes.
  std::ofstream(folder / "account" / "game.ini", std::ios::app) << "[zoom]\nc.test=1000\n";
  EXPECT_EQ(reader.Zoom(u"c.test"), 300);
  EXPECT_EQ(GameSettings(u"").Zoom(u"a.test"), 100);
  EXPECT_FALSE(GameSettings(u"").SetMuted(true));
  std::filesystem::remove_all(folder);
}
