#pragma once

#include <array>
#include <string>

namespace dor_eved {

// The game page's zoom steps in percent, a browser's between 50 % and 300 %.
class PageZoom {
 public:
  static constexpr int kDefault = 100;
  static constexpr std::array<int, 13> kSteps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

  // The next step above (below) |percent|; the last (first) step stays.
  static int In(int percent);
  static int Out(int percent);
  // A kept level as the page gets it: the nearest step (the lower of two
  // equally near ones), so a hand-edited value stays within the range.
  static int Valid(int percent);
  // The toast that tells the new level: "缩放 125%".
  static std::u16string Notice(int percent);
};

}  // namespace dor_eved
