// The engine's log file: private to the player, bounded, one earlier run kept.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>

#include "engine/EngineLog.h"

namespace {

using engine::EngineLog;

class EngineLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-log-XXXXXX";
    folder_ = g_mkdtemp(pattern);
    path_ = folder_ + "/cef.log";
  }
  void TearDown() override {
    EngineLog::Get().Close();
    for (const char* name : {"/cef.log", "/cef.log.1", "/cef.log.2"}) g_remove((folder_ + name).c_str());
    g_rmdir(folder_.c_str());
  }
  // A run of the client: the browser process rotates and opens, and writes |line|.
  void Run(const std::string& line) {
    EngineLog::Rotate(path_);
    ASSERT_TRUE(EngineLog::Get().Open(path_, LOGSEVERITY_DEFAULT));
    engine::LogEngine("INFO", line);
    EngineLog::Get().Close();
  }
  static std::string Contents(const std::string& path) {
    gchar* text = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return "<missing>";
    std::string result(text, size);
    g_free(text);
    return result;
  }
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(EngineLogTest, EachRunKeepsOnlyThePreviousRunsLogBesideItsOwn) {
  Run("first run");
  Run("second run");
  Run("third run");
  EXPECT_NE(Contents(path_).find("third run"), std::string::npos);
  EXPECT_EQ(Contents(path_).find("second run"), std::string::npos);
  EXPECT_NE(Contents(path_ + ".1").find("second run"), std::string::npos);
  EXPECT_EQ(Contents(path_ + ".1").find("first run"), std::string::npos);
  EXPECT_EQ(Contents(path_ + ".2"), "<missing>");
}

TEST_F(EngineLogTest, TheLogsAreThePlayersAlone) {
  // A log an older version left readable by everybody.
  ASSERT_TRUE(g_file_set_contents(path_.c_str(), "old\n", -1, nullptr));
  ASSERT_EQ(g_chmod(path_.c_str(), 0644), 0);
  Run("this run");
  EXPECT_EQ(Mode(path_), 0600u);
  EXPECT_EQ(Mode(path_ + ".1"), 0600u);

  // A web process appending to the run's log after an older one left it open to all.
  ASSERT_EQ(g_chmod(path_.c_str(), 0644), 0);
  ASSERT_TRUE(EngineLog::Get().Open(path_, LOGSEVERITY_DEFAULT));
  EXPECT_EQ(Mode(path_), 0600u);
}

TEST_F(EngineLogTest, OneRunsLogStopsGrowingAtItsLimit) {
  EngineLog::Rotate(path_);
  ASSERT_TRUE(EngineLog::Get().Open(path_, LOGSEVERITY_DEFAULT));
  const std::string line(4000, 'x');
  for (long written = 0; written < EngineLog::kMaxBytes + 100 * 1024; written += 4000)
    engine::LogEngine("INFO", line);
  g_log("WebKit", G_LOG_LEVEL_WARNING, "a WebKit message past the limit");  // through the handlers too
  EngineLog::Get().Close();
  const std::string text = Contents(path_);
  EXPECT_LT(text.size(), static_cast<size_t>(EngineLog::kMaxBytes) + 8 * 1024);
  EXPECT_NE(text.find("further messages are dropped"), std::string::npos);
  EXPECT_EQ(text.find("past the limit"), std::string::npos);
}

}  // namespace
