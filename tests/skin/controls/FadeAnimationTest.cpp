/*
 * Checks the eased sweep between shown (1) and hidden (0) with times passed in by hand, so nothing
 * waits and the results do not depend on the machine's speed.
 */
#include "skin/controls/FadeAnimation.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

constexpr int64_t kFull = FadeAnimation::kDurationMs;

TEST(FadeAnimationTest, SweepsEasedOutAndStopsAtTheTarget) {
  FadeAnimation fade;  // shown
  fade.Start(0.0, 1000);
  EXPECT_TRUE(fade.IsRunning());
  EXPECT_TRUE(fade.Step(1000));
  EXPECT_DOUBLE_EQ(fade.Value(), 1.0);
  // Half the time covers three quarters of the way.
  EXPECT_TRUE(fade.Step(1000 + kFull / 2));
  EXPECT_NEAR(fade.Value(), 0.25, 0.01);
  EXPECT_FALSE(fade.Step(1000 + kFull));
  EXPECT_DOUBLE_EQ(fade.Value(), 0.0);
  EXPECT_FALSE(fade.IsRunning());
  // A clock that goes back changes nothing; targets are clamped.
  fade.Start(7.0, 5000);
  EXPECT_TRUE(fade.Step(10));
  EXPECT_DOUBLE_EQ(fade.Value(), 0.0);
  EXPECT_FALSE(fade.Step(5000 + kFull));
  EXPECT_DOUBLE_EQ(fade.Value(), 1.0);
}

TEST(FadeAnimationTest, AReversedSweepTakesOnlyTheWayBack) {
  FadeAnimation fade(0.0);
  fade.Start(1.0, 0);
  fade.Step(kFull / 2);
  const double reached = fade.Value();
  ASSERT_NEAR(reached, 0.75, 0.01);
  fade.Start(0.0, kFull / 2);
  // From 0.75 the way back takes about three quarters of the full time. The cast cuts off the
  // fraction, so one millisecond is added to be sure of reaching the end.
  const int64_t way_back = static_cast<int64_t>(reached * kFull) + 1;
  EXPECT_TRUE(fade.Step(kFull / 2 + way_back / 2));
  EXPECT_FALSE(fade.Step(kFull / 2 + way_back));
  EXPECT_DOUBLE_EQ(fade.Value(), 0.0);

  fade.Start(1.0, 0);
  // Jumping ends the sweep, so a later step reports nothing to do and leaves 0.4 alone.
  fade.JumpTo(0.4);
  EXPECT_FALSE(fade.IsRunning());
  EXPECT_FALSE(fade.Step(kFull));
  EXPECT_DOUBLE_EQ(fade.Value(), 0.4);
}

}  // namespace
}  // namespace ui
