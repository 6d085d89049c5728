#include "browser/ReloadLimit.h"

namespace dor_eved {

bool ReloadLimit::TryReload(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kWindow)
    reloads_.pop_front();
  if (reloads_.size() >= static_cast<size_t>(kMaxReloads))
    return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace dor_eved
