#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "platform/PrivateDisplay.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"

namespace testing_support {

// The UI loop of a window test program: registered as the UI thread so that
// posted messages and tasks reach the default GLib context.
class UiLoopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    loop_ = std::make_unique<base::MessageLoop>(base::MessageLoop::Kind::kUI);
    base::ThreadManager::RegisterThread(base::kThreadUI);
    ASSERT_TRUE(platform::InitializeUi());
  }
  void TearDown() override {
    Flush();
    base::ThreadManager::UnregisterThread();
    loop_.reset();
  }

 private:
  std::unique_ptr<base::MessageLoop> loop_;
};

// Starts |argv| on the private display and waits until |ready| answers true.
inline ChildProcess StartHelper(const std::vector<std::string>& argv, const std::function<bool()>& ready) {
  ChildProcess child(argv);
  EXPECT_TRUE(child.running()) << argv[0] << " did not start";
  EXPECT_TRUE(SpinUntil(ready)) << argv[0] << " did not become ready";
  return child;
}

// openbox on the private display for the tests of one suite.
inline ChildProcess StartWindowManager() {
  // openbox announces itself before it has finished starting; its theme
  // property comes last, and windows mapped before that may never be managed.
  return StartHelper({"openbox", "--sm-disable"}, [] {
    return platform::HasWindowManager() &&
           RunCommand({"sh", "-c", "xprop -root _OB_THEME | grep -q ="});
  });
}

inline ChildProcess StartCompositor() {
  return StartHelper({"xcompmgr", "-n"}, [] { return platform::IsCompositingScreen(); });
}

// Real pointer and keyboard input on the private display.
inline bool Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv);
}

}  // namespace testing_support
