/*
 * Checks the reader of ini files against real files: names, quotes, sections, text encoding, the
 * length limit and the bound on how much of a file is read. The fixture gives each test a
 * temporary folder and the path of a config.ini in it, which exists only once the test creates
 * something there. The last tests need no fixture and cover a missing file, splitting a path and
 * creating folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

using platform::GetPrivateProfileString;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-profile-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = platform::FromUtf8(dir_ + "/config.ini");
  }
  void TearDown() override {
    // remove deletes a file, a fifo or an empty folder alike, so this serves whatever a test left
    // at the path. It has to come first, because dir_ can be removed only when empty.
    std::remove(platform::ToUtf8(path_).c_str());
    std::remove(dir_.c_str());
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is in the file before a Read that follows.
  void Write(const std::string& text) { std::ofstream(platform::ToUtf8(path_), std::ios::binary) << text; }
  // The default "dflt" tells a missing key from one that is present but empty.
  std::u16string Read(const std::u16string& section, const std::u16string& key, size_t size = 256) {
    return GetPrivateProfileString(section, key, u"dflt", path_, size);
  }

  std::string dir_;
  std::u16string path_;
};

}  // namespace

TEST_F(ProfileTest, ReadsValuesLikeTheDesktopProfileFunctions) {
  // The file starts with a UTF-8 byte order mark and uses CRLF line ends, neither of which may
  // show up in a value. The uid=1 in [other] comes first, so a reader that ignored sections would
  // return 1 instead of 10086.
  Write("\xEF\xBB\xBF; saved identity\r\n[other]\r\nuid=1\r\n[VOPA]\r\n  UID =  10086  \r\nfilename=\"my file\"\r\n"
        "empty=\r\nname=\xE7\x8E\xA9\xE5\xAE\xB6\r\n");
  struct Case {
    std::u16string section, key, expected;
  } cases[] = {
      {u"vopa", u"uid", u"10086"},          // Case-insensitive names, trimmed value.
      {u"vopa", u"filename", u"my file"},   // One pair of quotes removed.
      {u"vopa", u"empty", u""},             // Present but empty: not the default.
      {u"vopa", u"name", u"玩家"},          // UTF-8 text.
      {u"vopa", u"missing", u"dflt"},
      {u"absent", u"uid", u"dflt"},
      {u"other", u"filename", u"dflt"},     // Keys belong to their section.
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << platform::ToUtf8(c.key);
}

TEST_F(ProfileTest, KeepsAtMostBufferMinusOneCharacters) {
  Write("[vopa]\nuid=" + std::string(300, 'x') + "\n");
  // The size counts a terminator, so 256 leaves 255 of the 300 characters and a size of 4 leaves
  // three.
  EXPECT_EQ(Read(u"vopa", u"uid").size(), 255u);
  EXPECT_EQ(Read(u"vopa", u"uid", 4), u"xxx");
}

// What is read is bounded: only a regular file, only its first
// kMaxProfileBytes, however long its lines.
TEST_F(ProfileTest, ReadsOnlyTheStartOfARegularFile) {
  const std::string padding(platform::kMaxProfileBytes, 'x');
  const struct {
    std::string text;
    std::u16string expected;
  } kCases[] = {
      {"[vopa]\nuid=early\n;" + padding + "\n", u"early"},
      {"[vopa]\n;" + padding + "\nuid=late\n", u"dflt"},
      {"[vopa]\nuid=" + padding + padding, std::u16string(255, u'x')},  // one endless line
  };
  // The padding alone is as long as the limit. A uid before it is found, one after it lies beyond
  // what is read, and a value that runs past the limit still gives its first 255 characters.
  for (const auto& c : kCases) {
    Write(c.text);
    EXPECT_EQ(Read(u"vopa", u"uid"), c.expected) << c.text.substr(0, 20);
  }
}

TEST_F(ProfileTest, AFifoOrAFolderInThePlaceOfTheFileGivesTheDefault) {
  // Opening a fifo for reading normally blocks until a writer appears, so a reader that did so
  // would hang here instead of failing.
  ASSERT_EQ(mkfifo(platform::ToUtf8(path_).c_str(), 0600), 0);
  EXPECT_EQ(Read(u"vopa", u"uid"), u"dflt");  // without waiting for a writer
  std::remove(platform::ToUtf8(path_).c_str());
  ASSERT_EQ(mkdir(platform::ToUtf8(path_).c_str(), 0700), 0);
  EXPECT_EQ(Read(u"vopa", u"uid"), u"dflt");
}

TEST(ProfileMissingFileTest, GivesTheDefault) {
  EXPECT_EQ(GetPrivateProfileString(u"vopa", u"uid", u"", u"/nonexistent/config.ini"), u"");
}

TEST(PathsTest, FolderAndDirectoryTree) {
  // The result keeps its final separator, slash or backslash, so a file name can be appended
  // directly. A name without a separator has no folder and gives an empty string.
  EXPECT_EQ(platform::FolderOf(u"/opt/kestrune/kestrune"), u"/opt/kestrune/");
  EXPECT_EQ(platform::FolderOf(u"C:\\game\\kestrune.exe"), u"C:\\game\\");
  EXPECT_EQ(platform::FolderOf(u"kestrune"), u"");
  EXPECT_EQ(platform::GetProgramFolder().back(), u'/');

  char pattern[] = "/tmp/kestrune-paths-XXXXXX";
  std::string root = mkdtemp(pattern);
  auto deep = platform::FromUtf8(root + "/a/b/c/");
  EXPECT_TRUE(platform::CreateDirectoryTree(deep));
  EXPECT_TRUE(platform::DirectoryExists(deep));
  for (const char* level : {"/a", "/a/b", "/a/b/c"}) {  // the player's alone
    struct stat info {};
    ASSERT_EQ(stat((root + level).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
  }
  std::ofstream(root + "/file") << "x";
  // A regular file in the middle of the path cannot hold a folder, and an existing file does not
  // count as a directory.
  EXPECT_FALSE(platform::CreateDirectoryTree(platform::FromUtf8(root + "/file/sub")));
  EXPECT_FALSE(platform::DirectoryExists(platform::FromUtf8(root + "/file")));
  std::filesystem::remove_all(root);
}
