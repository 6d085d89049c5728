#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace dor_eved {

// Paces the hand-off of new-window addresses to the system browser. What the
// player asked for (a request made with a user gesture) always goes; what a
// page asks for on its own goes at most once per interval, so that a script
// calling window.open in a loop cannot flood the desktop with browser
// windows. Used on the engine's thread only.
class PopupThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PopupThrottle(Clock::duration interval = std::chrono::seconds(1)) : interval_(interval) {}

  // True when a request made at |now| may go to the system browser.
  bool Allow(bool user_gesture, Clock::time_point now);
  // Requests without a gesture refused since the last one allowed.
  uint64_t dropped() const { return dropped_; }

 private:
  Clock::duration interval_;
  std::optional<Clock::time_point> last_allowed_;  // of a request without a gesture
  uint64_t dropped_ = 0;
};

}  // namespace dor_eved
