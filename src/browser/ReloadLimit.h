#pragma once

#include <chrono>

namespace dor_eved {

// How often a browser whose web process keeps ending is reloaded: at most
// kMaxReloads failures in a row, where a failure counts as "in a row" when
// it comes less than kForgiveAfter after the one before. A page that crashes
// or hangs on every load, however slowly, is then left alone instead of
// being reloaded forever; a page that stays up for kForgiveAfter has its
// count forgiven.
class ReloadLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::minutes kForgiveAfter{5};

  // The web process failed at |now|. True, and the reload is counted, when
  // one more stays within the limit.
  bool TryReload(Clock::time_point now);
  // Forgets the failures counted so far (the player asked for a reload).
  void Reset() { failures_ = 0; }

 private:
  int failures_ = 0;  // in a row, the latest included
  Clock::time_point last_failure_{};
};

}  // namespace dor_eved
