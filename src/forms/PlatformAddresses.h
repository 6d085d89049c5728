#pragma once

#include <string>

#include "forms/HostSettings.h"

namespace dor_eved {

// The start URL: "http://" + platform main host + "/game/s/wdAccess/?name=vopa".
std::u16string StartUrl(const HostSettings& hosts);

// The login window's first address: the start URL + "&uid=" + uid +
// "&suid=" + file name, the two values percent-encoded, so that the access
// page receives them exactly as config.ini holds them.
std::u16string AccessPageAddress(const std::u16string& start_url, const std::u16string& uid,
                                 const std::u16string& file_name);

}  // namespace dor_eved
