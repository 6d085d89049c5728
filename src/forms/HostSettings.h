#pragma once

#include <string>

namespace dor_eved {

// Host names of the platform's sites, without scheme and trailing "/".
struct HostSettings {
  std::u16string platform_main_host;
  std::u16string payment_host;
  std::u16string game_host;

  // The hosts this client was built for.
  static const HostSettings& Compiled();
};

}  // namespace dor_eved
