// The fade state machine of ui::Control: which fades run, the motions they
// drive and how a showing control is painted.
#include "skin/controls/ControlFades.h"

#include <chrono>

#include "skin/controls/Control.h"

namespace ui {

// kHot is left out because it affects only the highlight; a control with just that switch shows
// and hides at once.
bool FadeSwitches::HasShowFade() const {
  return on[kAlpha] || on[kWidth] || on[kHeight] || on[kFromLeft] || on[kFromRight] || on[kFromTop] ||
         on[kFromBottom];
}

// For a 200 by 100 rectangle at shown 0.25, kWidth clips to the left 50 pixels, kFromLeft gives dx
// -150 and kAlpha gives opacity 0.25. If opposite sides are both switched on, the right or bottom
// one wins, being assigned last.
ShowingFrame MakeShowingFrame(const FadeSwitches& switches, const Rect& rect, double shown) {
  ShowingFrame frame;
  const int width = rect.Width();
  const int height = rect.Height();
  frame.clip = rect;
  if (switches.on[FadeSwitches::kWidth]) frame.clip.right = frame.clip.left + static_cast<int>(width * shown);
  if (switches.on[FadeSwitches::kHeight]) frame.clip.bottom = frame.clip.top + static_cast<int>(height * shown);
  const double hidden = 1.0 - shown;
  if (switches.on[FadeSwitches::kFromLeft]) frame.dx = -hidden * width;
  if (switches.on[FadeSwitches::kFromRight]) frame.dx = hidden * width;
  if (switches.on[FadeSwitches::kFromTop]) frame.dy = -hidden * height;
  if (switches.on[FadeSwitches::kFromBottom]) frame.dy = hidden * height;
  if (switches.on[FadeSwitches::kAlpha]) frame.opacity = shown;
  return frame;
}

// A steady clock keeps fades from jumping when the system time is changed. Only differences
// between its values mean anything.
int64_t FadeClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Created on first need. The hot motion starts at the current state, so a control that is already
// hot does not begin at 0.
ControlFades& Control::Fades() {
  if (!fades_) {
    fades_ = std::make_unique<ControlFades>();
    fades_->hot.JumpTo(state_ == ControlState::kHot ? 1.0 : 0.0);
  }
  return *fades_;
}

void Control::SetFadeVisible(bool visible) {
  // Without a show fade, a host or a window on screen there is nothing to animate, so visibility
  // changes immediately.
  if (!fade_switches_.HasShowFade() || !host_ || !host_->IsOnScreen()) {
    SetVisible(visible);
    return;
  }
  ControlFades& fades = Fades();
  if (visible) {
    // From where a fade-out had got to, or from nothing.
    const double from = visible_ ? fades.shown.Value() : 0.0;
    SetVisible(true);
    // If a fade-out had reached 0.4, the fade-in continues from 0.4. The value is read before
    // SetVisible and set again after it.
    fades.shown.JumpTo(from);
    fades.shown.Start(1.0, FadeClockMs());
  } else {
    if (!visible_) return;
    fades.hide_at_end = true;
    // The control stays visible during the fade-out; StepFades or FinishFades hides it at the end.
    fades.shown.Start(0.0, FadeClockMs());
  }
  RunFades();
}

// One timer drives both motions, so a motion started while it runs needs no second one. If the
// host refuses a timer, the fades jump to their ends.
void Control::RunFades() {
  if (!fades_ || fades_->timer || !host_) return;
  fades_->timer = host_->SetTimer(this, kFadeTimerId, ControlFades::kFrameMs);
  if (!fades_->timer) FinishFades();
}

void Control::StepFades() {
  if (!fades_) return;
  const int64_t now = FadeClockMs();
  // Both motions are stepped before the results are combined; calling Step inside the || would
  // skip the second while the first moves.
  const bool shown_moving = fades_->shown.Step(now);
  const bool hot_moving = fades_->hot.Step(now);
  Invalidate();
  if (shown_moving || hot_moving) return;
  if (host_) host_->KillTimer(this, kFadeTimerId);
  fades_->timer = false;
  if (fades_->hide_at_end) SetVisible(false);
}

void Control::FinishFades() {
  if (!fades_) return;
  fades_->timer = false;
  fades_->hot.JumpTo(fades_->hot.Target());
  // Read before the jump and acted on last, once both motions rest at their targets.
  const bool hide = fades_->hide_at_end;
  fades_->shown.JumpTo(fades_->shown.Target());
  if (hide) SetVisible(false);
}

// Gives 0 to 1 as the share of the hot look, or -1 when no blend applies: no hot fade, a disabled
// control, or a state other than normal and hot. Before any fade has been created, the state alone
// gives 0 or 1.
double Control::HotBlend() const {
  if (!fade_switches_.HasHotFade() || !enabled_) return -1.0;
  if (state_ != ControlState::kNormal && state_ != ControlState::kHot) return -1.0;
  if (!fades_) return state_ == ControlState::kHot ? 1.0 : 0.0;
  return fades_->hot.Value();
}

}  // namespace ui
