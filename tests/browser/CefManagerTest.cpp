/*
 * Checks how the engine manager readies its runtime and data folders, and when a quit request ends
 * the UI loop. The folder tests work in a fresh temporary directory and change the real process
 * environment, so the fixture puts the search path back afterwards. The quit tests own a real loop
 * registered as the UI thread and post tasks to it. Both groups use the one CefManager instance,
 * so its browser count has to be back at zero when a test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/LoopGuard.h"
#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "browser/CefManager.h"
#include "engine/CefTypes.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Text.h"

using dor_eved::CefManager;
using namespace std::chrono_literals;

namespace {

class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
    // pointer to a literal. The slash added afterwards lets tests append names directly, as in
    // Folder() + u"cef".
    char pattern[] = "/tmp/kestrune-program-XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    saved_path_ = platform::GetEnvironmentVariable(u"PATH");
  }
  void TearDown() override {
    if (saved_path_) platform::SetEnvironmentVariable(u"PATH", *saved_path_);
    std::filesystem::remove_all(folder_);
  }
  std::u16string Folder() const { return platform::FromUtf8(folder_); }
  // The marker keeps an unset variable apart from one that is set but empty.
  std::u16string Path() const { return platform::GetEnvironmentVariable(u"PATH").value_or(u"<unset>"); }

  std::string folder_;
  std::optional<std::u16string> saved_path_;
};

}  // namespace

TEST_F(RuntimeFolderTest, PutsTheRuntimeFolderInFrontOfTheSearchPath) {
  ASSERT_TRUE(platform::CreateDirectoryTree(Folder() + u"cef"));
  const std::u16string runtime = Folder() + u"cef";
  // The length limit applies to the old value: 4095 characters are kept behind the runtime folder,
  // while 4096 are dropped and the folder stands alone. An empty or unset path must leave no
  // trailing colon.
  struct Case {
    const char* name;
    std::optional<std::u16string> before;
    std::u16string after;
  } cases[] = {
      {"ordinary", u"/usr/bin:/bin", runtime + u":/usr/bin:/bin"},
      {"empty", u"", runtime},
      {"unset", std::nullopt, runtime},
      {"4095 characters fit", std::u16string(4095, u'a'), runtime + u":" + std::u16string(4095, u'a')},
      {"4096 characters do not", std::u16string(4096, u'a'), runtime},
  };
  for (const auto& c : cases) {
    if (c.before)
      platform::SetEnvironmentVariable(u"PATH", *c.before);
    else
      unsetenv("PATH");
    EXPECT_TRUE(CefManager::GetInstance()->PrepareRuntimeFolderIn(Folder())) << c.name;
    EXPECT_EQ(Path(), c.after) << c.name;
  }
  EXPECT_EQ(platform::GetEnvironmentVariable(u"ComSpec"), runtime + u"/dummy_cmd.exe");
}

TEST_F(RuntimeFolderTest, MissingRuntimeFolderChangesNothing) {
  platform::SetEnvironmentVariable(u"PATH", u"/bin");
  EXPECT_FALSE(CefManager::GetInstance()->PrepareRuntimeFolderIn(Folder()));
  // The temporary stream is closed at the end of the statement, so a one-byte file named cef
  // exists before the second attempt.
  std::ofstream(folder_ + "cef").put('x');  // A file is not a folder.
  EXPECT_FALSE(CefManager::GetInstance()->PrepareRuntimeFolderIn(Folder()));
  EXPECT_EQ(Path(), u"/bin");
}

TEST_F(RuntimeFolderTest, FillSettingsCreatesTheDataFolder) {
  CefSettings settings;
  // Neither deep nor cef_temp exists yet, so the call has to create more than one level.
  const std::u16string data = Folder() + u"deep/cef_temp/";
  CefManager::GetInstance()->FillSettings(data, settings);
  EXPECT_TRUE(platform::DirectoryExists(data));
  EXPECT_EQ(settings.no_sandbox, 1);
  EXPECT_EQ(settings.multi_threaded_message_loop, 1);
  EXPECT_EQ(settings.cache_path.ToString16(), data + u"CefLocalStorage");
  EXPECT_EQ(settings.log_file.ToString16(), data + u"cef.log");
}

// A data folder that cannot be written is said once on standard error and
// kept for the start window's notice; the settings are filled all the same.
TEST_F(RuntimeFolderTest, FillSettingsTellsOfADataFolderThatCannotBeWritten) {
  const struct {
    const char* what;
    const char* prepare;  // shell command run in the test folder
    bool writable;
    bool needs_unprivileged;
  } kCases[] = {
      {"new folder", "true", true, false},
      {"a file in the way", "mkdir -p deep && touch deep/cef_temp", false, false},
      {"a log that cannot be appended to", "mkdir -p deep/cef_temp/cef.log", false, false},
      {"a read-only folder", "mkdir -p deep/cef_temp && chmod 500 deep/cef_temp", false, true},
  };
  for (const auto& c : kCases) {
    if (c.needs_unprivileged && geteuid() == 0) continue;  // root writes anywhere
    // Removing deep first gives each case a clean start, whatever the case before it left there.
    ASSERT_EQ(std::system(("cd " + folder_ + " && rm -rf deep && " + c.prepare).c_str()), 0) << c.what;
    const std::u16string data = Folder() + u"deep/cef_temp/";
    CefSettings settings;
    testing::internal::CaptureStderr();
    CefManager::GetInstance()->FillSettings(data, settings);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CefManager::GetInstance()->unwritable_data_folder(), c.writable ? u"" : data) << c.what;
    // Both sides are booleans: the message must appear exactly when the folder is not writable, so
    // an unexpected message fails as well as a missing one.
    EXPECT_EQ(said.find("cannot write to the data folder " + folder_ + "deep/cef_temp/") != std::string::npos,
              !c.writable)
        << c.what << ": " << said;
    EXPECT_EQ(settings.log_file.ToString16(), data + u"cef.log") << c.what;
    // Gives back the write permission taken by chmod 500; without it an unprivileged user could
    // not delete the folder's contents later.
    EXPECT_EQ(std::system(("chmod -R u+w " + folder_).c_str()), 0);
  }
}

TEST_F(RuntimeFolderTest, TheDataFolderIsThePlayersAlone) {
  CefSettings settings;
  CefManager::GetInstance()->FillSettings(Folder() + u"deep/cef_temp/", settings);
  // Both new levels are checked, since a private inner folder alone would leave its parent open.
  // The mask 0777 strips the file type bits from the mode.
  for (const char* level : {"deep", "deep/cef_temp"}) {
    struct stat info {};
    ASSERT_EQ(stat((folder_ + level).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
  }
}

namespace {

// A UI loop registered under the UI identifier, as the UI thread has it.
class QuitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(base::ThreadManager::RegisterThread(base::kThreadUI)); }
  void TearDown() override { base::ThreadManager::UnregisterThread(); }
  base::MessageLoop loop_{base::MessageLoop::Kind::kUI};
};

}  // namespace

TEST_F(QuitTest, QuitWaitsUntilTheLastBrowserIsGone) {
  auto* manager = CefManager::GetInstance();
  manager->AddBrowser();
  manager->AddBrowser();
  int removed = 0;
  manager->RequestQuit(0);
  manager->RequestQuit(0);  // Login and game window closing together.
  // The removals come at 600 ms and 1100 ms, so the count goes from 2 to 1 to 0 while the quit is
  // already pending. Ending the loop at the first removal would leave removed at 1.
  base::ThreadManager::PostDelayedTask(base::kThreadUI, [&] { ++removed, manager->RemoveBrowser(); }, 600ms);
  base::ThreadManager::PostDelayedTask(base::kThreadUI, [&] { ++removed, manager->RemoveBrowser(); }, 1100ms);
  testing_support::RunWithGuard(loop_, 10s);
  EXPECT_EQ(removed, 2);  // The loop did not end while a browser was alive.
  EXPECT_EQ(manager->browser_count(), 0);
}

TEST_F(QuitTest, QuitWithoutBrowsersEndsTheLoop) {
  CefManager::GetInstance()->RequestQuit(0);
  // With a browser count of zero the loop has to end by itself; the guard keeps a failure from
  // hanging the test.
  testing_support::RunWithGuard(loop_, 10s);
}

TEST(QuitWithoutUiThreadTest, PostFailsAndNothingHappens) {
  CefManager::GetInstance()->RequestQuit(0);  // Nobody holds identifier 0.
  SUCCEED();
}
