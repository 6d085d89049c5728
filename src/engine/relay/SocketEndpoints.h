#pragma once

#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A game server a page may reach through the socket relay.
struct SocketEndpoint {
  std::string host;  // a name or an address literal, without brackets
  int port = 0;
  friend bool operator==(const SocketEndpoint&, const SocketEndpoint&) = default;
};

// What the Flash emulator's configuration maps: a movie's socket to |host|
// and |port| goes to the WebSocket at |url| (ws://127.0.0.1:PORT/SECRET/N).
struct SocketProxy {
  std::string host;
  int port = 0;
  std::string url;
};

struct SocketEndpointList {
  std::vector<SocketEndpoint> endpoints;
  std::vector<std::string> rejected;  // entries that were skipped, as written
};

// Reads a comma-separated list of "host:port" entries ("[v6-address]:port"
// for IPv6 literals). Blank entries are ignored; malformed ones (no port, a
// port outside 1-65535, an empty or unbracketed IPv6 host, white space inside
// an entry) and repeats are skipped and listed in |rejected|. White space
// around entries is trimmed.
SocketEndpointList ParseSocketEndpoints(std::string_view text);

// Reads one port, "843", or range, "1024-2048", as written: nothing for text
// that is neither (the numbers are not checked against 1-65535).
std::optional<std::pair<int, int>> ParsePortRange(std::string_view entry);

// Reads a comma-separated list of ports and "low-high" ranges (1-65535);
// malformed entries are skipped.
std::vector<std::pair<int, int>> ParsePortRanges(std::string_view text);

// The entries of a comma-separated list, without surrounding white space;
// empty entries are left out.
std::vector<std::string_view> SplitList(std::string_view text);

}  // namespace engine
