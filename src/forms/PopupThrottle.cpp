/*
 * Measures the interval from the last gestureless request allowed, so refused ones do not prolong
 * the wait.
 */
#include "forms/PopupThrottle.h"

namespace dor_eved {

bool PopupThrottle::Allow(bool user_gesture, Clock::time_point now) {
  // Leaves the pacing and the count untouched.
  if (user_gesture)
    return true;
  if (last_allowed_ && now - *last_allowed_ < interval_) {
    ++dropped_;
    return false;
  }
  last_allowed_ = now;
  dropped_ = 0;
  return true;
}

}  // namespace dor_eved
