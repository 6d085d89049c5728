#pragma once

#include <chrono>
#include <deque>

namespace dor_eved {

// How often a browser whose web process keeps ending is reloaded: at most
// kMaxReloads within any kWindow. A page that crashes its process on every
// load is then left alone instead of being reloaded forever.
class ReloadLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // True, and the reload is counted, when one more at |now| stays within the
  // limit.
  bool TryReload(Clock::time_point now);
  // Forgets the reloads counted so far (the player asked for one).
  void Reset() { reloads_.clear(); }

 private:
  std::deque<Clock::time_point> reloads_;
};

}  // namespace dor_eved
