/*
 * Builds the host set once, on the first call, from three macros.
 */
#include "forms/HostSettings.h"

namespace dor_eved {

const HostSettings& HostSettings::Compiled() {
  static const HostSettings hosts{KESTRUNE_PLATFORM_MAIN_HOST, KESTRUNE_PAYMENT_HOST, KESTRUNE_GAME_HOST};
  return hosts;
}

}  // namespace dor_eved
