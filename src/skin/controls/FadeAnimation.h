#pragma once

#include <cstdint>

namespace ui {

// One value moving between 0 and 1 over time: how far a control is shown
// (fade-in/out, growing width or height, sliding in) or how far its hot
// highlight is lit. A full sweep takes kDurationMs; a sweep reversed half way
// takes only the time back to where it started. Times are milliseconds of a
// monotonic clock, passed in so that the motion does not depend on how often
// it is stepped.
class FadeAnimation {
 public:
  static constexpr int64_t kDurationMs = 250;

  explicit FadeAnimation(double value = 1.0) : from_(value), to_(value), value_(value) {}

  // Starts moving from the current value towards |target| (clamped to 0..1).
  void Start(double target, int64_t now_ms);
  // Advances to |now_ms|; true while the value is still moving.
  bool Step(int64_t now_ms);
  // Ends the motion at |value| at once.
  void JumpTo(double value);

  double Value() const { return value_; }
  double Target() const { return to_; }
  bool IsRunning() const { return value_ != to_; }

 private:
  double from_;
  double to_;
  double value_;
  int64_t start_ms_ = 0;
};

}  // namespace ui
