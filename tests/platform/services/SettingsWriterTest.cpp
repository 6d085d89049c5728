/*
 * Saves settings through SettingsFile and compares what a fresh reader sees with what lies on the
 * disk once the writer is flushed. Both tests share the one SettingsWriter that Get() returns, so
 * they flush it before they look at the disk and before the temporary folder is removed. The
 * second test feeds it paths that cannot be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/SettingsFile.h"
#include "platform/SettingsWriter.h"
#include "platform/Text.h"

namespace {

using platform::SettingsWriter;

class SettingsWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-settings-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }

  std::string folder_;
};

// Many changes in a row: readers see each at once, the disk ends with the
// last, in a folder only the player may enter.
TEST_F(SettingsWriterTest, ReadersSeeTheNewestTextAndTheDiskGetsIt) {
  const std::string path = folder_ + "/account/game.ini";
  const std::u16string file = platform::FromUtf8(path);
  for (int percent = 50; percent <= 300; percent += 10) {
    platform::SettingsFile settings(file);
    settings.SetInt("zoom", "a.test", percent);
    ASSERT_TRUE(settings.Save());
    // A second object reads the value back before any flush in this test, so a save must be
    // visible even while its write still waits.
    EXPECT_EQ(platform::SettingsFile(file).GetInt("zoom", "a.test"), percent);
  }
  SettingsWriter::Get().Flush();
  EXPECT_FALSE(SettingsWriter::Get().Pending(path));
  EXPECT_EQ(Read(path), "[zoom]\na.test=300\n");
  struct stat info = {};
  ASSERT_EQ(stat((folder_ + "/account").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A file that cannot be written leaves what was there, and nothing waits.
TEST_F(SettingsWriterTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string blocked = folder_ + "/not-a-folder";
  std::ofstream(blocked) << "kept";
  // The first path needs a folder where a regular file stands; the second names an existing folder
  // as the file itself.
  const std::string cases[] = {blocked + "/game.ini", folder_};
  for (const std::string& path : cases) {
    SettingsWriter::Get().Write(path, "[sound]\nmuted=true\n");
    SettingsWriter::Get().Flush();
    EXPECT_FALSE(SettingsWriter::Get().Pending(path)) << path;
  }
  EXPECT_EQ(Read(blocked), "kept");
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_FALSE(platform::SettingsFile(u"").Save());
}

}  // namespace
