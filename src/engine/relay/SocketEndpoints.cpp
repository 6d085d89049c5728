#include "engine/relay/SocketEndpoints.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

std::string_view Trim(std::string_view text) {
  const char* kSpace = " \t\r\n";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

bool ParsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits must fill the whole text: "80x" stops early and fails, while "080" gives 80. |port| is
  // written only on success.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// Host names and IPv4 literals: letters, digits, '-', '_' and '.'.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

bool IsIpv6Literal(std::string_view host) {
  if (host.size() < 2 || host.find(':') == std::string_view::npos) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

bool ParseEntry(std::string_view entry, SocketEndpoint& endpoint) {
  std::string_view host;
  std::string_view port;
  if (!entry.empty() && entry.front() == '[') {
    size_t close = entry.find(']');
    // The size check comes before the index, so "[::1]" without a port fails here. In "[::1]:443"
    // |close| is 4, the host "::1" and the port starts at 6.
    if (close == std::string_view::npos || close + 1 >= entry.size() || entry[close + 1] != ':') return false;
    host = entry.substr(1, close - 1);
    port = entry.substr(close + 2);
    if (!IsIpv6Literal(host)) return false;
  } else {
    // An IPv6 address without brackets, such as "::1:80", splits into "::1" and "80", and
    // IsHostName then refuses the colons.
    size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = entry.substr(0, colon);
    port = entry.substr(colon + 1);
    if (!IsHostName(host)) return false;
  }
  if (!ParsePort(port, endpoint.port)) return false;
  endpoint.host = std::string(host);
  return true;
}

}  // namespace

// The views point into |text|, which must outlive them. Blank entries, as in "a,,b", are dropped.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> entries;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view entry = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

std::optional<std::pair<int, int>> ParsePortRange(std::string_view entry) {
  size_t dash = entry.find('-');
  std::string_view first = entry.substr(0, dash);
  std::string_view last = dash == std::string_view::npos ? first : entry.substr(dash + 1);
  int low = 0, high = 0;
  auto [low_end, low_error] = std::from_chars(first.data(), first.data() + first.size(), low);
  auto [high_end, high_error] = std::from_chars(last.data(), last.data() + last.size(), high);
  if (low_error != std::errc() || high_error != std::errc() || low_end != first.data() + first.size() ||
      high_end != last.data() + last.size())
    return std::nullopt;
  return std::make_pair(low, high);
}

std::vector<std::pair<int, int>> ParsePortRanges(std::string_view text) {
  std::vector<std::pair<int, int>> ranges;
  for (std::string_view entry : SplitList(text)) {
    std::optional<std::pair<int, int>> range = ParsePortRange(entry);
    if (range && range->first >= 1 && range->second <= 65535 && range->first <= range->second)
      ranges.push_back(*range);
  }
  return ranges;
}

SocketEndpointList ParseSocketEndpoints(std::string_view text) {
  SocketEndpointList list;
  for (std::string_view entry : SplitList(text)) {
    SocketEndpoint endpoint;
    bool valid = ParseEntry(entry, endpoint);
    // A repeat of an endpoint already listed goes to |rejected| too.
    if (valid && std::find(list.endpoints.begin(), list.endpoints.end(), endpoint) == list.endpoints.end())
      list.endpoints.push_back(std::move(endpoint));
    else
      list.rejected.emplace_back(entry);
  }
  return list;
}

}  // namespace engine
