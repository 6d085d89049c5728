// The forms test program's private display, UI loop and toolkit, shared by
// every test file of the program.
#include "platform/WindowTestSupport.h"
#include "skin/ToolkitTestEnvironment.h"

namespace {

::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDisplay);
::testing::Environment* const kLoop = ::testing::AddGlobalTestEnvironment(new testing_support::UiLoopEnvironment);
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment);

}  // namespace
