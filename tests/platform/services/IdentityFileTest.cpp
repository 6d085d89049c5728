/*
 * Writes identity files with WriteIdentityFile and reads them back through
 * GetPrivateProfileString, the reader the values have to survive. One test checks that accepted
 * values return unchanged and that the file and its folder get private modes; the other checks
 * that a refused write leaves the earlier contents alone. Each test has a temporary folder of its
 * own, made in SetUp and removed with everything in it in TearDown.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/IdentityFile.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

using platform::FromUtf8;

class IdentityFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-identity-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
};

TEST_F(IdentityFileTest, WhatIsWrittenIsReadBackAsItStands) {
  // The values the reader would trim or unquote are quoted, so they come back whole.
  const std::u16string values[] = {u"10086",        u"",          u" 10086 ",  u"\"quoted\"", u"'q'",
                                   u"a=b;c [vopa]", u"玩家一号",  u"\"",       u"x\"",        std::u16string(255, u'9')};
  // Nothing below folder_ exists yet, so the first write has to make both profiles and alt. The
  // later writes replace the same file.
  std::u16string path = FromUtf8(folder_ + "/profiles/alt/config.ini");
  for (const auto& uid : values) {
    std::string error;
    // The prefix plus at most 254 characters makes 255, the longest value expected to come back;
    // 256 is refused in the next test.
    std::u16string file_name = u"s" + uid.substr(0, 254);
    ASSERT_TRUE(platform::WriteIdentityFile(path, uid, file_name, &error)) << error;
    EXPECT_EQ(platform::GetPrivateProfileString(u"vopa", u"uid", u"-", path), uid) << platform::ToUtf8(uid);
    EXPECT_EQ(platform::GetPrivateProfileString(u"vopa", u"filename", u"-", path), file_name);
  }
  // Private to the player: the folders made for it and the file.
  struct stat info {};
  ASSERT_EQ(stat((folder_ + "/profiles/alt/config.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder_ + "/profiles/alt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(IdentityFileTest, ValuesThatCannotBeReadBackAreRefusedAndTheOldFileStays) {
  std::u16string path = FromUtf8(folder_ + "/config.ini");
  std::string error;
  ASSERT_TRUE(platform::WriteIdentityFile(path, u"old", u"f", &error));
  const std::u16string refused[] = {u"a\nb", u"a\r", std::u16string(256, u'9')};
  for (const auto& uid : refused) {
    error.clear();
    EXPECT_FALSE(platform::WriteIdentityFile(path, uid, u"f", &error));
    EXPECT_FALSE(error.empty());
    // The same bad text in the other field, with a good uid, so that both arguments are checked.
    // Had this write gone through, the uid read below would be "ok".
    EXPECT_FALSE(platform::WriteIdentityFile(path, u"ok", uid, &error));
  }
  EXPECT_EQ(platform::GetPrivateProfileString(u"vopa", u"uid", u"", path), u"old");
}

}  // namespace
