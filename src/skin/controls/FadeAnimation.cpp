/*
 * Computes the value from the start point and the time passed, so a late or skipped step doesn't
 * distort the motion.
 */
#include "skin/controls/FadeAnimation.h"

#include <algorithm>
#include <cmath>

namespace ui {

void FadeAnimation::Start(double target, int64_t now_ms) {
  from_ = value_;
  to_ = std::clamp(target, 0.0, 1.0);
  start_ms_ = now_ms;
}

bool FadeAnimation::Step(int64_t now_ms) {
  if (!IsRunning()) return false;
  const double distance = std::abs(to_ - from_);
  const double duration = distance * static_cast<double>(kDurationMs);
  const double elapsed = static_cast<double>(std::max<int64_t>(0, now_ms - start_ms_));
  // The last step sets the target exactly, which ends IsRunning, and returns false although the
  // value may just have changed.
  if (duration <= 0.0 || elapsed >= duration) {
    value_ = to_;
    return false;
  }
  // Eased out: quick at first, settling gently.
  const double t = elapsed / duration;
  // Half the time gives 1 - 0.5 * 0.5 = 0.75 of the way.
  const double eased = 1.0 - (1.0 - t) * (1.0 - t);
  value_ = from_ + (to_ - from_) * eased;
  return true;
}

void FadeAnimation::JumpTo(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  from_ = value_;
  to_ = value_;
}

}  // namespace ui
