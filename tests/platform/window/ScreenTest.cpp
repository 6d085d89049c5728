// Monitor selection: the work area that keeps popups on the screen a
// control is on. Xvfb gives one monitor, so the choice among several is
// checked on tables of monitor rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/WindowApi.h"

namespace {

using platform::MonitorIndexAt;
using platform::Point;
using platform::Rect;

TEST(ScreenTest, MonitorAtAPointIsTheOneHoldingItOrTheNearest) {
  // Primary on the left, a second one right of it and lower, a third one
  // above the first.
  const std::vector<Rect> monitors = {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}, {0, -900, 1600, 0}};
  struct Case {
    Point point;
    int index;
  };
  const Case cases[] = {
      {{10, 10}, 0},        {{1919, 1079}, 0},   {{1920, 200}, 1},  {{3199, 1223}, 1},
      {{100, -1}, 2},       {{2500, 100}, 1},    {{1800, -10}, 0},  {{1700, -500}, 2},
      {{-500, 500}, 0},     {{5000, 700}, 1},    {{3000, 5000}, 1}, {{-2147483647, -2147483647}, 2},
      {{2147483647, 2147483647}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonitorIndexAt(monitors, c.point), c.index) << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(MonitorIndexAt({}, Point{0, 0}), -1);
  // Empty rectangles hold nothing.
  EXPECT_EQ(MonitorIndexAt({{0, 0, 0, 0}, {100, 100, 200, 200}}, Point{0, 0}), 1);
}

TEST(ScreenTest, WorkAreaAtAPointOnTheOnlyMonitor) {
  ASSERT_TRUE(platform::InitializeUi());
  const Rect primary = platform::GetPrimaryWorkArea();
  EXPECT_EQ(primary, (Rect{0, 0, 1280, 800}));
  for (Point point : {Point{640, 400}, Point{-3000, 90000}, Point{5000, -5000}}) {
    EXPECT_EQ(platform::GetWorkAreaAt(point), primary);
  }
}

}  // namespace
