/*
 * Moves a zoom percentage along kSteps and formats it for display; the scans rely on the table
 * being in ascending order.
 */
#include "forms/PageZoom.h"

#include <cstdlib>

#include "platform/Text.h"

namespace dor_eved {

int PageZoom::In(int percent) {
  for (int step : kSteps)
    if (step > percent) return step;
  return kSteps.back();
}

int PageZoom::Out(int percent) {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < percent) return *it;
  return kSteps.front();
}

int PageZoom::Valid(int percent) {
  int best = kSteps.front();
  // The strict comparison keeps the earlier step on a tie: 105 gives 100, not 110.
  for (int step : kSteps)
    if (std::abs(step - percent) < std::abs(best - percent)) best = step;
  return best;
}

std::u16string PageZoom::Notice(int percent) {
  return u"缩放 " + platform::FromUtf8(std::to_string(percent)) + u"%";
}

}  // namespace dor_eved
