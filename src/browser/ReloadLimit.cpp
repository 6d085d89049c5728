#include "browser/ReloadLimit.h"

namespace dor_eved {

bool ReloadLimit::TryReload(Clock::time_point now) {
  // The page was up from the last reload until now: long enough, and the
  // earlier failures no longer say anything about this one.
  if (failures_ > 0 && now - last_failure_ >= kForgiveAfter)
    failures_ = 0;
  last_failure_ = now;
  if (failures_ >= kMaxReloads)
    return false;
  ++failures_;
  return true;
}

}  // namespace dor_eved
