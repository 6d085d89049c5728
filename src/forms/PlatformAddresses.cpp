/*
 * Joins host names and account values into addresses; the account values follow with "&" because
 * the start URL already opens the query with "?name".
 */
#include "forms/PlatformAddresses.h"

#include "platform/QueryValue.h"

namespace dor_eved {

std::u16string StartUrl(const HostSettings& hosts) {
  return u"http://" + hosts.platform_main_host + u"/game/s/wdAccess/" + u"?name=vopa";
}

std::u16string AccessPageAddress(const std::u16string& start_url, const std::u16string& uid,
                                 const std::u16string& file_name) {
  // Escaping keeps an "&" inside a value from starting another parameter.
  return start_url + u"&uid=" + platform::EscapeQueryValue(uid) + u"&suid=" + platform::EscapeQueryValue(file_name);
}

}  // namespace dor_eved
