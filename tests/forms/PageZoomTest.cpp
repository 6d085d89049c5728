/*
 * Checks how PageZoom steps up, steps down and snaps a percentage, and the text of its notice.
 */
#include <gtest/gtest.h>

#include "forms/PageZoom.h"

using dor_eved::PageZoom;

TEST(PageZoomTest, StepsAreBoundedAndKeptLevelsSnapToThem) {
  struct Case {
    // 105 lies midway between 100 and 110 and snaps down; -5 rises to 50.
    int percent, in, out, valid;
  } cases[] = {
      {100, 110, 90, 100}, {50, 67, 50, 50},     {300, 300, 250, 300}, {67, 75, 50, 67},
      {105, 110, 100, 100}, {20, 50, 50, 50},    {1000, 300, 300, 300}, {-5, 50, 50, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageZoom::In(c.percent), c.in) << c.percent;
    EXPECT_EQ(PageZoom::Out(c.percent), c.out) << c.percent;
    EXPECT_EQ(PageZoom::Valid(c.percent), c.valid) << c.percent;
  }
  EXPECT_EQ(PageZoom::Notice(125), u"缩放 125%");
}
