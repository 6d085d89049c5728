#include <gtest/gtest.h>

#include "forms/PopupThrottle.h"

using dor_eved::PopupThrottle;
using std::chrono::milliseconds;

TEST(PopupThrottleTest, PagesOwnRequestsPassAtMostOncePerSecond) {
  struct Step {
    int at_ms;
    bool user_gesture;
    bool allowed;
    uint64_t dropped;
  } const kSteps[] = {
      {0, false, true, 0},      // the first one goes
      {0, false, false, 1},     // a loop in the same instant: dropped
      {10, false, false, 2},
      {20, true, true, 2},      // the player's click always goes ...
      {30, true, true, 2},
      {40, false, false, 3},    // ... and does not open the window for the page
      {999, false, false, 4},
      {1000, false, true, 0},   // a second after the last one let through
      {1500, false, false, 1},
      {3000, false, true, 0},
  };
  PopupThrottle throttle;
  const PopupThrottle::Clock::time_point start{};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.at_ms);
    EXPECT_EQ(throttle.Allow(step.user_gesture, start + milliseconds(step.at_ms)), step.allowed);
    EXPECT_EQ(throttle.dropped(), step.dropped);
  }
}
