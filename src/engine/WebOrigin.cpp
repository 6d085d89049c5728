/*
 * Reads an address into scheme, host and port with GLib's URI parser and writes them back as text.
 * Of normalises all three, so that origins can be compared member by member; the two serialisers
 * differ only in when they show the port.
 */
#include "engine/WebOrigin.h"

#include <glib.h>

namespace engine {
namespace {

int DefaultPort(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

std::string Lower(const char* text) {
  gchar* lower = g_ascii_strdown(text, -1);
  std::string out = lower;
  g_free(lower);
  return out;
}

// GUri gives IPv6 hosts without brackets, so a colon marks one: "::1" becomes "[::1]".
std::string HostPart(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

std::optional<WebOrigin> WebOrigin::Of(std::string_view url) {
  std::string text(url);
  // Relaxed, as browsers parse: a bare "%" in a query is no reason to fail.
  GUri* uri = g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), nullptr);
  if (!uri) return std::nullopt;
  std::optional<WebOrigin> origin;
  const char* host = g_uri_get_host(uri);
  // A missing or empty host, or one with no ASCII form, leaves the result empty.
  gchar* ascii = host && *host ? g_hostname_to_ascii(host) : nullptr;
  if (ascii) {
    origin = WebOrigin{Lower(g_uri_get_scheme(uri)), Lower(ascii), g_uri_get_port(uri)};
    if (origin->port < 0) origin->port = DefaultPort(origin->scheme);
  }
  g_free(ascii);
  g_uri_unref(uri);
  return origin;
}

std::string WebOrigin::ToString() const {
  std::string text = scheme + "://" + HostPart(host);
  if (port >= 0 && port != DefaultPort(scheme)) text += ":" + std::to_string(port);
  return text;
}

std::string WebOrigin::WithPort() const {
  return scheme + "://" + HostPart(host) + (port >= 0 ? ":" + std::to_string(port) : std::string());
}

bool HasScheme(std::string_view url, std::string_view scheme) {
  // The length test keeps the index in range, and the colon must follow directly: "https:" is not
  // of scheme "http".
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         g_ascii_strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

std::string SiteOf(const std::string& url) {
  std::optional<WebOrigin> origin = WebOrigin::Of(url);
  return origin ? origin->WithPort() : std::string();
}

}  // namespace engine
