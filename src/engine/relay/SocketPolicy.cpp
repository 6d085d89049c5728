#include "engine/relay/SocketPolicy.h"

#include <glib.h>

#include <cstring>
#include <optional>
#include <utility>

#include "engine/relay/SocketEndpoints.h"

namespace engine {

// GMarkup's callbacks fill the policy as they go.
struct SocketPolicyParse {
  SocketPolicy policy;
  int depth = 0;
  bool root_ok = false;

  static std::string Lower(const char* text) {
    gchar* lower = g_ascii_strdown(text, -1);
    std::string out(lower);
    g_free(lower);
    return out;
  }
  static const char* Attribute(const gchar** names, const gchar** values, const char* wanted) {
    for (int i = 0; names[i]; ++i)
      if (std::strcmp(names[i], wanted) == 0) return values[i];
    return nullptr;
  }
  static void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
                      gpointer data, GError**) {
    auto* state = static_cast<SocketPolicyParse*>(data);
    int depth = state->depth++;
    if (depth == 0) state->root_ok = std::strcmp(element, "cross-domain-policy") == 0;
    if (depth != 1 || !state->root_ok) return;  // entries count only as the root's children
    if (std::strcmp(element, "allow-access-from") == 0) {
      const char* domain = Attribute(names, values, "domain");
      const char* ports = Attribute(names, values, "to-ports");
      if (domain && *domain && ports) state->policy.entries_.push_back({Lower(domain), ports});
    } else if (std::strcmp(element, "site-control") == 0) {
      const char* permitted = Attribute(names, values, "permitted-cross-domain-policies");
      std::string value = permitted ? Lower(permitted) : "";
      if (value == "none") state->policy.site_control_ = SocketPolicy::SiteControl::kNone;
      if (value == "master-only") state->policy.site_control_ = SocketPolicy::SiteControl::kMasterOnly;
    }
  }
  static void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
    --static_cast<SocketPolicyParse*>(data)->depth;
  }
};

SocketPolicy SocketPolicy::Parse(std::string_view text) {
  // GMarkup reads the policy's subset of XML; a DOCTYPE line is passed over.
  GMarkupParser parser = {&SocketPolicyParse::OnStart, &SocketPolicyParse::OnEnd, nullptr, nullptr, nullptr};
  SocketPolicyParse state;
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_IGNORE_QUALIFIED, &state, nullptr);
  bool ok = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), nullptr) &&
            g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  if (!ok || !state.root_ok) return SocketPolicy();
  state.policy.valid_ = true;
  return state.policy;
}

bool SocketPolicy::DomainMatches(std::string_view pattern, std::string_view host) {
  if (pattern == "*") return true;
  if (pattern.substr(0, 2) == "*.") {
    // "*.example.com" takes example.com itself and every name under it.
    std::string_view base = pattern.substr(2);
    if (host == base) return true;
    return host.size() > base.size() && host.substr(host.size() - base.size()) == base &&
           host[host.size() - base.size() - 1] == '.';
  }
  return pattern == host;
}

bool SocketPolicy::PortsMatch(std::string_view ports, int port) {
  for (std::string_view item : SplitList(ports)) {
    if (item == "*") return true;
    std::optional<std::pair<int, int>> range = ParsePortRange(item);
    if (range && range->first <= port && port <= range->second) return true;
  }
  return false;
}

bool SocketPolicy::Allows(std::string_view movie_host, int port, int served_from) const {
  if (!valid_ || site_control_ == SiteControl::kNone || movie_host.empty()) return false;
  if (served_from >= 1024 && port < 1024) return false;
  std::string host = SocketPolicyParse::Lower(std::string(movie_host).c_str());
  for (const Entry& entry : entries_)
    if (DomainMatches(entry.domain, host) && PortsMatch(entry.ports, port)) return true;
  return false;
}

}  // namespace engine
