/*
 * Parses a cross-domain policy text into two lists of entries, one for reading data and one for
 * sending request headers, and answers queries against them. Parse runs GMarkup, whose callbacks
 * fill a ParseState; the policy object is filled from it after the whole text has parsed, so a
 * text that breaks halfway yields an empty policy. Queries lower-case the host first, because
 * entries are stored in lower case and compared byte by byte.
 */
#include "engine/flash/CrossDomainPolicy.h"

#include <glib.h>

#include <cstring>
#include <string_view>

namespace engine {

// Stands in for the class's private Entry, which the parser callbacks, being free functions,
// cannot name; Parse converts it at the end.
struct CrossDomainPolicyEntry {
  std::string domain;
  bool secure;
  std::vector<std::string> headers;
};

namespace {

struct ParseState {
  int depth = 0;
  bool root_ok = false;
  std::vector<CrossDomainPolicyEntry> entries, header_entries;
  bool none = false;
};

std::string Lower(const char* text) {
  gchar* lower = g_ascii_strdown(text, -1);
  std::string out(lower);
  g_free(lower);
  return out;
}

const char* Attribute(const gchar** names, const gchar** values, const char* wanted) {
  for (int i = 0; names[i]; ++i)
    if (std::strcmp(names[i], wanted) == 0) return values[i];
  return nullptr;
}

// "SOAPAction, X-Custom-*" -> {"soapaction", "x-custom-*"}.
std::vector<std::string> HeaderNames(const char* list) {
  std::vector<std::string> names;
  gchar** parts = g_strsplit(list ? list : "", ",", -1);
  for (gchar** part = parts; *part; ++part) {
    // g_strstrip trims in place and returns the same pointer, so g_strfreev still frees it. An
    // empty piece, as in "a,,b", is dropped.
    std::string name = Lower(g_strstrip(*part));
    if (!name.empty()) names.push_back(name);
  }
  g_strfreev(parts);
  return names;
}

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data,
             GError**) {
  auto* state = static_cast<ParseState*>(data);
  // The depth before this element opens: 0 for the root, 1 for its children. It is raised ahead of
  // the early returns because OnEnd lowers it for ignored elements too.
  int depth = state->depth++;
  if (depth == 0) {
    state->root_ok = std::strcmp(element, "cross-domain-policy") == 0;
    return;
  }
  // Entries count only as the root's children.
  if (depth != 1 || !state->root_ok) return;
  bool access = std::strcmp(element, "allow-access-from") == 0;
  bool headers = std::strcmp(element, "allow-http-request-headers-from") == 0;
  if (access || headers) {
    const char* domain = Attribute(names, values, "domain");
    const char* secure = Attribute(names, values, "secure");
    if (!domain || !*domain) return;
    // The value "false", in any letter case, lifts the HTTPS demand; a missing attribute or
    // another value keeps it.
    CrossDomainPolicyEntry entry{Lower(domain), !(secure && Lower(secure) == "false"), {}};
    if (headers) entry.headers = HeaderNames(Attribute(names, values, "headers"));
    (access ? state->entries : state->header_entries).push_back(std::move(entry));
  } else if (std::strcmp(element, "site-control") == 0) {
    const char* permitted = Attribute(names, values, "permitted-cross-domain-policies");
    if (permitted && Lower(permitted) == "none") state->none = true;
  }
}

void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
  --static_cast<ParseState*>(data)->depth;
}

}  // namespace

CrossDomainPolicy CrossDomainPolicy::Parse(const std::string& text) {
  // GMarkup reads the policy's subset of XML; a DOCTYPE line is passed over.
  GMarkupParser parser = {&OnStart, &OnEnd, nullptr, nullptr, nullptr};
  ParseState state;
  // The flag skips prefixed names such as xmlns:xsi, so they never reach the callbacks.
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_IGNORE_QUALIFIED, &state, nullptr);
  // Policy files written with Windows tools often start with a UTF-8 byte
  // order mark, which the plug-in passed over.
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // end_parse catches what parse lets through: an element left open, or a text with no element.
  bool ok = g_markup_parse_context_parse(context, body.data(), static_cast<gssize>(body.size()), nullptr) &&
            g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  CrossDomainPolicy policy;
  if (!ok || !state.root_ok) return policy;
  policy.well_formed_ = true;
  policy.none_ = state.none;
  for (auto& entry : state.entries) policy.entries_.push_back({entry.domain, entry.secure, {}});
  for (auto& entry : state.header_entries)
    policy.header_entries_.push_back({entry.domain, entry.secure, std::move(entry.headers)});
  return policy;
}

bool CrossDomainPolicy::DomainMatches(const std::string& pattern, const std::string& host) {
  if (pattern == "*") return true;
  if (pattern.rfind("*.", 0) == 0) {
    // "*.example.com" takes example.com itself and every name under it.
    std::string base = pattern.substr(2);
    if (host == base) return true;
    // The dot test keeps whole labels: for base "example.com" (11 characters), "a.example.com" has
    // '.' at index 1 and matches, while "notexample.com" has 't' at index 2 and does not. The
    // strict size test keeps that index from going below zero.
    return host.size() > base.size() && host.compare(host.size() - base.size(), base.size(), base) == 0 &&
           host[host.size() - base.size() - 1] == '.';
  }
  return pattern == host;
}

const CrossDomainPolicy::Entry* CrossDomainPolicy::Find(const std::vector<Entry>& entries,
                                                        const std::string& origin_host, bool origin_secure,
                                                        bool site_secure) {
  std::string host = Lower(origin_host.c_str());
  for (const Entry& entry : entries) {
    // Skips the entry rather than ending the search: a later entry for the same host with
    // secure="false" may still let an HTTP movie in.
    if (site_secure && !origin_secure && entry.secure) continue;
    if (DomainMatches(entry.domain, host)) return &entry;
  }
  return nullptr;
}

bool CrossDomainPolicy::Allows(const std::string& origin_host, bool origin_secure, bool site_secure) const {
  if (none_ || origin_host.empty()) return false;
  return Find(entries_, origin_host, origin_secure, site_secure) != nullptr;
}

bool CrossDomainPolicy::AllowsHeader(const std::string& origin_host, bool origin_secure, bool site_secure,
                                     const std::string& name) const {
  if (none_ || origin_host.empty()) return false;
  std::string wanted = Lower(name.c_str());
  std::string host = Lower(origin_host.c_str());
  for (const Entry& entry : header_entries_) {
    if ((site_secure && !origin_secure && entry.secure) || !DomainMatches(entry.domain, host)) continue;
    for (const std::string& allowed : entry.headers) {
      // "x-*" compares its first two characters, so "x-custom" matches and "x" does not. A lone
      // "*" is tested apart. A matching domain without the header does not end the search, so the
      // entries for a host add up.
      bool prefix = allowed.size() > 1 && allowed.back() == '*';
      if (allowed == "*" || allowed == wanted ||
          (prefix && wanted.compare(0, allowed.size() - 1, allowed, 0, allowed.size() - 1) == 0))
        return true;
    }
  }
  return false;
}

}  // namespace engine
