/*
 * Pins the screenshot name's format: tm_mon counts from 0, so month 0 must print as 01, padded.
 */
#include <gtest/gtest.h>

#include "forms/Screenshot.h"

using dor_eved::Screenshot;

TEST(ScreenshotTest, NamedByLocalDateAndTime) {
  std::tm time{};
  time.tm_year = 2027 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 4;
  time.tm_hour = 5;
  time.tm_min = 30;
  time.tm_sec = 7;
  EXPECT_EQ(Screenshot::FileName(time), u"2027-01-04_05-30-07.png");
  EXPECT_EQ(Screenshot::FileName(time, 2), u"2027-01-04_05-30-07_2.png");
}
