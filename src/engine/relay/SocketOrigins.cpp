#include "engine/relay/SocketOrigins.h"

#include <glib.h>

#include <algorithm>
#include <optional>

#include "engine/WebOrigin.h"
#include "engine/relay/SocketEndpoints.h"

namespace engine {
namespace {

// The size check must come first, as std::equal reads as many characters from b as a has.
bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return g_ascii_tolower(x) == g_ascii_tolower(y);
         });
}

// "host[:port]" and nothing else: no user, path, query or fragment.
std::string SiteOrigin(std::string_view scheme, std::string_view site) {
  if (site.find_first_of("/?#@\\ \t") != std::string_view::npos) return std::string();
  std::string text = std::string(scheme) + "://" + std::string(site) + "/";
  // A port of 0 names no site.
  std::optional<WebOrigin> origin = WebOrigin::Of(text);
  if (!origin || origin->port == 0 || !origin->IsHttp()) return std::string();
  return origin->ToString();
}

}  // namespace

bool SocketOrigins::Allows(std::string_view origin) const {
  return std::any_of(origins.begin(), origins.end(), [&](const std::string& allowed) { return SameAscii(allowed, origin); });
}

SocketOrigins ParseSocketSites(std::string_view text) {
  SocketOrigins list;
  for (std::string_view entry : SplitList(text)) {
    std::string http = SiteOrigin("http", entry);
    std::string https = SiteOrigin("https", entry);
    // "a.example:80" after "a.example" is a repeat: their http origins are equal.
    if (http.empty() || https.empty() || list.Allows(http)) {
      list.rejected.emplace_back(entry);
      continue;
    }
    list.origins.push_back(std::move(http));
    list.origins.push_back(std::move(https));
  }
  return list;
}

}  // namespace engine
