// How often a browser whose web process keeps ending is reloaded.
#include <gtest/gtest.h>

#include "browser/ReloadLimit.h"

namespace {

using dor_eved::ReloadLimit;
using std::chrono::seconds;

// The failure (1-based) at which a page that fails every |cycle| stops being
// reloaded; 0 when it is still reloaded after |failures|.
int StoppedAtFailure(seconds cycle, int failures) {
  ReloadLimit limit;
  ReloadLimit::Clock::time_point now{};
  for (int failure = 1; failure <= failures; ++failure, now += cycle) {
    if (!limit.TryReload(now)) return failure;
  }
  return 0;
}

TEST(ReloadLimitTest, AFailureLoopOfAnyPaceShorterThanTheForgivenessStops) {
  const struct {
    seconds cycle;
    int stopped_at;
  } kCases[] = {
      {seconds(1), 4},   {seconds(15), 4}, {seconds(22), 4},
      {seconds(30), 4},  {seconds(61), 4},  // beyond any fixed one-minute window
      {seconds(299), 4},
      {seconds(300), 0},  // up for the whole forgiveness each time: never stopped
      {seconds(600), 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(StoppedAtFailure(c.cycle, 20), c.stopped_at) << "every " << c.cycle.count() << " s";
}

TEST(ReloadLimitTest, StoppedStaysStoppedUntilThePlayerAsksOrThePageWasUpLongEnough) {
  const ReloadLimit::Clock::time_point start{};
  ReloadLimit limit;
  for (int at : {0, 10, 20}) EXPECT_TRUE(limit.TryReload(start + seconds(at)));
  EXPECT_FALSE(limit.TryReload(start + seconds(30)));
  EXPECT_FALSE(limit.TryReload(start + seconds(40))) << "still in a row";

  limit.Reset();  // the player asked
  for (int at : {50, 60, 70}) EXPECT_TRUE(limit.TryReload(start + seconds(at)));
  EXPECT_FALSE(limit.TryReload(start + seconds(80)));

  // Up for the forgiveness since the last failure: a fresh count.
  const auto later = start + seconds(80) + ReloadLimit::kForgiveAfter;
  for (int at : {0, 10, 20}) EXPECT_TRUE(limit.TryReload(later + seconds(at)));
  EXPECT_FALSE(limit.TryReload(later + seconds(30)));
}

}  // namespace
