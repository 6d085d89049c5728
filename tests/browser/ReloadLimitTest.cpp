// How often a browser whose web process keeps ending is reloaded.
#include <gtest/gtest.h>

#include "browser/ReloadLimit.h"

namespace {

using dor_eved::ReloadLimit;

TEST(ReloadLimitTest, ThreeReloadsWithinAnySixtySeconds) {
  const ReloadLimit::Clock::time_point start{};
  const struct {
    int at_s;
    bool reloads;
  } kSteps[] = {
      {0, true}, {10, true}, {20, true},
      {30, false},  // the fourth within 60 s
      {59, false},
      {60, true},   // the one at 0 s has left the window
      {61, false},
      {70, true},   // and the one at 10 s
      {200, true}, {200, true}, {200, true}, {200, false},
  };
  ReloadLimit limit;
  for (const auto& step : kSteps)
    EXPECT_EQ(limit.TryReload(start + std::chrono::seconds(step.at_s)), step.reloads) << "at " << step.at_s << " s";

  limit.Reset();  // the player asked
  EXPECT_TRUE(limit.TryReload(start + std::chrono::seconds(201)));
}

}  // namespace
