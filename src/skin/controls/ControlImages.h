#pragma once

#include <array>

#include "skin/controls/ImageSlot.h"
#include "skin/values/ValueReader.h"

namespace ui {

// The images of a control: background, one per state, and one per state
// over the content. Images are rare on most controls; they live behind a
// pointer so that a plain control stays small.
struct ControlImages {
  ImageSlot bk;
  std::array<ImageSlot, kControlStateCount> state;
  std::array<ImageSlot, kControlStateCount> fore;
};

}  // namespace ui
