/*
 * Turns a comma-separated list of sites into the origins that a request's origin is compared with.
 * Each entry is parsed once per scheme and rebuilt in one canonical spelling, so matching is a
 * plain string comparison. The helpers signal failure with an empty string, and an entry is kept
 * only if both of its forms succeed.
 */
#include "engine/relay/SocketOrigins.h"

#include <glib.h>

#include <algorithm>

#include "engine/relay/SocketEndpoints.h"

namespace engine {
namespace {

// The size check must come first, as std::equal reads as many characters from b as a has.
bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return g_ascii_tolower(x) == g_ascii_tolower(y);
         });
}

// GUri takes the parsing; the result is the origin's serialisation: host in
// ASCII (IDNA) and lower case, default ports left out.
std::string OriginFromUri(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (!scheme || !host || !*host) return std::string();
  std::string lower_scheme = scheme;
  for (char& c : lower_scheme) c = g_ascii_tolower(c);
  if (lower_scheme != "http" && lower_scheme != "https") return std::string();
  char* ascii = g_hostname_to_ascii(host);
  if (!ascii) return std::string();
  char* lower = g_ascii_strdown(ascii, -1);
  std::string name = lower;
  g_free(lower);
  g_free(ascii);
  // GUri returns an IPv6 host without brackets; "::1" becomes "[::1]" again.
  if (name.find(':') != std::string::npos) name = "[" + name + "]";
  int port = g_uri_get_port(uri);
  int default_port = lower_scheme == "http" ? 80 : 443;
  std::string origin = lower_scheme + "://" + name;
  // GUri gives -1 for no port. For "a.example:443" the https origin drops the port and the http
  // one keeps it.
  if (port > 0 && port != default_port) origin += ":" + std::to_string(port);
  return origin;
}

// "host[:port]" and nothing else: no user, path, query or fragment.
std::string SiteOrigin(std::string_view scheme, std::string_view site) {
  // Checked before parsing, since OriginFromUri would silently drop a path, query or user.
  if (site.find_first_of("/?#@\\ \t") != std::string_view::npos) return std::string();
  std::string text = std::string(scheme) + "://" + std::string(site) + "/";
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::string();
  // An explicit port 0 fails here; OriginFromUri would treat it as no port.
  std::string origin = g_uri_get_port(uri) == 0 ? std::string() : OriginFromUri(uri);
  g_uri_unref(uri);
  return origin;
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
