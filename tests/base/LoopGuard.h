#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "base/MessageLoop.h"

namespace testing_support {

// Runs |loop| until it quits, failing the test instead of hanging when it has
// not quit after |limit|.
inline void RunWithGuard(base::MessageLoop& loop, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  bool timed_out = false;
  loop.PostDelayedTask([&] {
    timed_out = true;
    loop.Quit();
  }, limit);
  loop.Run();
  EXPECT_FALSE(timed_out) << "loop did not quit in time";
}

}  // namespace testing_support
