#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The web origins whose pages may use the game sockets: the platform's own
// sites. Only their frames get the socket configuration, and the relay
// refuses a handshake from any other origin.
struct SocketOrigins {
  // Serialised as browsers send them in "Origin": lower-case scheme and
  // host, the port only when it is not the scheme's default.
  std::vector<std::string> origins;
  std::vector<std::string> rejected;  // site entries that were skipped, as written

  // Whether |origin| (an "Origin" header's value) is one of |origins|. No
  // origin, "null" and every other site are not.
  bool Allows(std::string_view origin) const;
};

// Reads a comma-separated list of sites, "host[:port]" each (no scheme, no
// path; "[v6-address]:port" for IPv6 literals); each site stands for its
// http and its https origin. Blank entries are ignored; malformed ones and
// repeats are skipped and listed in |rejected|.
SocketOrigins ParseSocketSites(std::string_view text);

}  // namespace engine
