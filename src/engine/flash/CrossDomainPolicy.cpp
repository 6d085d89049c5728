/*
 * Reads a policy with GLib's streaming markup parser, then answers access questions from the list
 * it kept. Parse lends a ParseState to OnStart and OnEnd, which gather entries while counting
 * nesting, and copies them into the policy only once the whole text has parsed. Allows scans that
 * list through DomainMatches. Domains are lower-cased while parsing and the host when asked, so
 * the comparison itself can be exact.
 */
#include "engine/flash/CrossDomainPolicy.h"

#include <glib.h>

#include <cstring>

namespace engine {
namespace {

struct ParseState {
  int depth = 0;
  bool root_ok = false;
  std::vector<std::pair<std::string, bool>> entries;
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

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data,
             GError**) {
  auto* state = static_cast<ParseState*>(data);
  // Takes the level before the increment, so the root sees 0 and its children 1; OnEnd undoes the
  // step.
  int depth = state->depth++;
  if (depth == 0) {
    state->root_ok = std::strcmp(element, "cross-domain-policy") == 0;
    return;
  }
  // Entries count only as the root's children.
  if (depth != 1 || !state->root_ok) return;
  if (std::strcmp(element, "allow-access-from") == 0) {
    const char* domain = Attribute(names, values, "domain");
    const char* secure = Attribute(names, values, "secure");
    // An entry with a missing or empty domain is dropped. Only "false", in any letter case, clears
    // the flag; an absent or misspelt value leaves it set.
    if (domain && *domain) state->entries.emplace_back(Lower(domain), !(secure && Lower(secure) == "false"));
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
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_IGNORE_QUALIFIED, &state, nullptr);
  bool ok = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), nullptr) &&
            g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  CrossDomainPolicy policy;
  // Entries gathered before a syntax error are dropped here.
  if (!ok || !state.root_ok) return policy;
  policy.none_ = state.none;
  for (auto& [domain, secure] : state.entries) policy.entries_.push_back({domain, secure});
  return policy;
}

bool CrossDomainPolicy::DomainMatches(const std::string& pattern, const std::string& host) {
  if (pattern == "*") return true;
  if (pattern.rfind("*.", 0) == 0) {
    // "*.example.com" takes example.com itself and every name under it.
    std::string base = pattern.substr(2);
    if (host == base) return true;
    return host.size() > base.size() && host.compare(host.size() - base.size(), base.size(), base) == 0 &&
           host[host.size() - base.size() - 1] == '.';
  }
  return pattern == host;
}

bool CrossDomainPolicy::Allows(const std::string& origin_host, bool origin_secure, bool site_secure) const {
  if (none_ || origin_host.empty()) return false;
  std::string host = Lower(origin_host.c_str());
  for (const Entry& entry : entries_) {
    // Skips instead of refusing, because a later entry with the flag cleared may still admit the
    // movie.
    if (site_secure && !origin_secure && entry.secure) continue;
    if (DomainMatches(entry.domain, host)) return true;
  }
  return false;
}

}  // namespace engine
