#pragma once

#include <cstdint>
#include <string_view>

#include "skin/controls/FadeAnimation.h"
#include "skin/values/Geometry.h"

namespace ui {

// Which fades a control runs, one switch per "fade..." attribute.
struct FadeSwitches {
  enum Switch { kAlpha, kHot, kWidth, kHeight, kFromLeft, kFromRight, kFromTop, kFromBottom, kCount };
  // The attribute names, in Switch order.
  static constexpr std::u16string_view kNames[kCount] = {
      u"fadealpha",         u"fadehot",           u"fadewidth",          u"fadeheight",
      u"fadeinoutxfromleft", u"fadeinoutxfromright", u"fadeinoutyfromtop", u"fadeinoutyfrombottom"};

  bool on[kCount] = {};

  // Any switch that animates showing and hiding.
  bool HasShowFade() const;
  bool HasHotFade() const { return on[kHot]; }
};

// The show/hide and hot-highlight motions of a control with fades switched on.
struct ControlFades {
  static constexpr int kFrameMs = 16;

  FadeAnimation shown;        // 0 hidden .. 1 fully shown
  FadeAnimation hot{0.0};     // 0 normal .. 1 fully hot
  bool hide_at_end = false;   // the control goes invisible when |shown| reaches 0
  bool timer = false;
};

// How a control |shown| of the way in is painted: its width or height grows
// from the top-left corner (|clip|), it slides in from a side inside its own
// rectangle (|dx|, |dy|) and its opacity follows.
struct ShowingFrame {
  Rect clip;
  double dx = 0.0;
  double dy = 0.0;
  double opacity = 1.0;
};
ShowingFrame MakeShowingFrame(const FadeSwitches& switches, const Rect& rect, double shown);

// Milliseconds of the monotonic clock the fades run on.
int64_t FadeClockMs();

}  // namespace ui
