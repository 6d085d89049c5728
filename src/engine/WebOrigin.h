#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The origin of an address: scheme, host and port, as browsers compare and
// serialise them. The one reader of origins in the engine.
struct WebOrigin {
  std::string scheme;  // lower case
  std::string host;    // lower case, in ASCII (IDNA); IPv6 without brackets
  int port = -1;       // the port written or the scheme's default; -1 when the scheme has none

  // The origin of |url|; nothing for an address without a host (file:,
  // about:, data:) and for text that is not an address.
  static std::optional<WebOrigin> Of(std::string_view url);

  // "http://example.com", the port only when it is not the scheme's default
  // (as the "Origin" header has it).
  std::string ToString() const;
  // "http://example.com:80": the port always.
  std::string WithPort() const;
  bool IsHttp() const { return scheme == "http" || scheme == "https"; }
  bool IsSecure() const { return scheme == "https"; }
  bool operator==(const WebOrigin&) const = default;
};

// Whether |url| is an address of |scheme| (compared without case).
bool HasScheme(std::string_view url, std::string_view scheme);

// |url|'s origin with its port (WebOrigin::WithPort); empty without one.
std::string SiteOf(const std::string& url);

}  // namespace engine
