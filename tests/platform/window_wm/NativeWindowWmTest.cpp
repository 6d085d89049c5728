// The same window behaviour with openbox managing the private display.
#include <gtest/gtest.h>

#include "platform/WindowTestSupport.h"
#include "platform/window/Recorder.h"
#include "platform/window/WindowStateChecks.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;

// Runs openbox from before the first window until the program ends.
class WindowManagerEnvironment : public ::testing::Environment {
 public:
  // Googletest sets environments up in the order they were added and tears them down in reverse,
  // so the display, added first, is there before the manager starts and until it has stopped.
  void SetUp() override { manager_ = testing_support::StartWindowManager(); }
  void TearDown() override { manager_.Stop(); }

 private:
  testing_support::ChildProcess manager_;
};

::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDisplay);
::testing::Environment* const kLoop = ::testing::AddGlobalTestEnvironment(new testing_support::UiLoopEnvironment);
::testing::Environment* const kManager = ::testing::AddGlobalTestEnvironment(new WindowManagerEnvironment);

TEST(NativeWindowWmTest, MaximiseRestoreMinimiseThroughTheWindowManager) {
  // CheckStates expects the same results without a manager, so a missing one would otherwise go
  // unnoticed.
  ASSERT_TRUE(HasWindowManager());
  testing_support::Recorder r;
  // CheckStates compares the restored window with exactly this rectangle; change both together.
  WindowHandle w = testing_support::Open(r, {60, 50, 460, 350});
  ASSERT_TRUE(testing_support::WaitMapped(r));
  testing_support::CheckStates(r, w);
  testing_support::Close(r);
}

}  // namespace
