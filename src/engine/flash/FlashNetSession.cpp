#include "engine/flash/FlashNetSession.h"

#include <memory>

namespace engine {
namespace {

// Large enough for a game's movies: the cache keeps no answer over a tenth
// of its size.
constexpr goffset kCacheSize = 512 * 1024 * 1024;

struct CookieRequest {
  WebOrigin top;
  std::string host;
  std::function<void(std::string)> done;
};

std::string BaseDomain(const std::string& host) {
  // Addresses and single-label names have no registrable domain: the host
  // itself is the site.
  const char* base = soup_tld_get_base_domain(host.c_str(), nullptr);
  return base ? base : host;
}

void OnCookies(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CookieRequest> request(static_cast<CookieRequest*>(data));
  GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
  bool same_site = FlashNetSession::SameSite(request->host, request->top.host);
  GSList* sent = nullptr;
  for (GList* item = cookies; item; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    // A cross-site subresource carries only the cookies made for that.
    if (same_site || soup_cookie_get_same_site_policy(cookie) == SOUP_SAME_SITE_POLICY_NONE)
      sent = g_slist_prepend(sent, cookie);
  }
  sent = g_slist_reverse(sent);
  gchar* header = sent ? soup_cookies_to_cookie_header(sent) : nullptr;
  g_slist_free(sent);
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  std::string text = header ? header : "";
  g_free(header);
  request->done(text);
}

// The proxy the environment names, if any.
GProxyResolver* EnvironmentProxy() {
  const char* proxy = nullptr;
  for (const char* name : {"https_proxy", "http_proxy", "all_proxy", "HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY"})
    if (!proxy || !*proxy) proxy = g_getenv(name);
  if (!proxy || !*proxy) return nullptr;
  const char* no_proxy = g_getenv("no_proxy");
  gchar** ignore = g_strsplit(no_proxy ? no_proxy : "", ",", -1);
  GProxyResolver* resolver = g_simple_proxy_resolver_new(proxy, ignore);
  g_strfreev(ignore);
  return resolver;
}

// The desktop's proxy settings, as WebKit's network process reads them for
// the pages: GIO's default resolver, which reads them through the session
// bus (see EngineContext on its connection). Without a session bus (no
// desktop) only the environment can name a proxy.
GProxyResolver* DesktopProxy() {
  const char* bus_address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus_address || !*bus_address) return EnvironmentProxy();
  return G_PROXY_RESOLVER(g_object_ref(g_proxy_resolver_get_default()));
}

}  // namespace

FlashNetSession::FlashNetSession(WebKitWebContext* context, const std::string& cache_folder)
    : cookies_(webkit_web_context_get_cookie_manager(context)) {
  // No I/O timeout: a long-polled answer may stay silent for minutes.
  auto proxy = GObjectPtr<GProxyResolver>::Adopt(DesktopProxy());
  session_ = GObjectPtr<SoupSession>::Adopt(soup_session_new_with_options(
      "max-conns", 64, "max-conns-per-host", 6, "timeout", 0, "proxy-resolver", proxy.get(), nullptr));
  if (!cache_folder.empty()) {
    cache_ = GObjectPtr<SoupCache>::Adopt(soup_cache_new(cache_folder.c_str(), SOUP_CACHE_SINGLE_USER));
    soup_cache_set_max_size(cache_.get(), kCacheSize);
    soup_cache_load(cache_.get());
    soup_session_add_feature(session_.get(), SOUP_SESSION_FEATURE(cache_.get()));
    g_signal_connect(session_.get(), "request-unqueued", G_CALLBACK(&FlashNetSession::OnLoadEnded), this);
    g_signal_connect(session_.get(), "request-queued", G_CALLBACK(&FlashNetSession::OnLoadQueued), this);
  }
  webkit_cookie_manager_get_accept_policy(cookies_, nullptr, &FlashNetSession::OnAcceptPolicy,
                                          new std::shared_ptr<WebKitCookieAcceptPolicy>(accept_));
}

FlashNetSession::~FlashNetSession() {
  if (save_index_) g_source_remove(save_index_);
  g_signal_handlers_disconnect_by_data(session_.get(), this);
  soup_session_abort(session_.get());
  if (cache_) {
    // The index is read at the next start; without it the cache starts empty.
    soup_cache_flush(cache_.get());
    soup_cache_dump(cache_.get());
  }
}

void FlashNetSession::OnLoadQueued(SoupSession*, SoupMessage* message, gpointer self) {
  g_signal_connect(message, "got-headers", G_CALLBACK(&FlashNetSession::OnHeaders), self);
}

// An answer that must be asked for again before each use ("max-age=0",
// "no-cache") is served again unasked by libsoup's cache when it also has a
// Last-Modified date, which the cache reads for a lifetime of its own guess.
// Browsers ask the server first. Without that date it asks with the ETag,
// or, with no ETag either, loads the answer again.
void FlashNetSession::OnHeaders(SoupMessage* message, gpointer) {
  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  const char* list = soup_message_headers_get_list(headers, "Cache-Control");
  if (!list || !soup_message_headers_get_one(headers, "Last-Modified")) return;
  GHashTable* directives = soup_header_parse_param_list(list);
  const char* max_age = static_cast<const char*>(g_hash_table_lookup(directives, "max-age"));
  bool stale = g_hash_table_contains(directives, "no-cache") ||
               (g_hash_table_contains(directives, "max-age") && max_age && g_ascii_strtoll(max_age, nullptr, 10) <= 0);
  soup_header_free_param_list(directives);
  if (stale) soup_message_headers_remove(headers, "Last-Modified");
}

void FlashNetSession::OnLoadEnded(SoupSession*, SoupMessage*, gpointer self) {
  auto* session = static_cast<FlashNetSession*>(self);
  if (session->save_index_) g_source_remove(session->save_index_);
  session->save_index_ = g_timeout_add_seconds(1, &FlashNetSession::OnSaveIndex, session);
}

gboolean FlashNetSession::OnSaveIndex(gpointer self) {
  auto* session = static_cast<FlashNetSession*>(self);
  session->save_index_ = 0;
  soup_cache_dump(session->cache_.get());
  return G_SOURCE_REMOVE;
}

void FlashNetSession::OnAcceptPolicy(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<WebKitCookieAcceptPolicy>> accept(
      static_cast<std::shared_ptr<WebKitCookieAcceptPolicy>*>(data));
  GError* error = nullptr;
  WebKitCookieAcceptPolicy policy =
      webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
  if (error) return g_error_free(error);
  **accept = policy;
}

bool FlashNetSession::SameSite(const std::string& a, const std::string& b) {
  return BaseDomain(a) == BaseDomain(b);
}

void FlashNetSession::CookieHeader(const std::string& url, const WebOrigin& top, GCancellable* cancellable,
                                   std::function<void(std::string)> done) {
  std::optional<WebOrigin> target = WebOrigin::Of(url);
  auto* request = new CookieRequest{top, target ? target->host : std::string(), std::move(done)};
  webkit_cookie_manager_get_cookies(cookies_, url.c_str(), cancellable, &OnCookies, request);
}

void FlashNetSession::StoreCookies(SoupMessage* message, const WebOrigin& top) {
  if (*accept_ == WEBKIT_COOKIE_POLICY_ACCEPT_NEVER) return;
  GSList* cookies = soup_cookies_from_response(message);
  for (GSList* item = cookies; item; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    std::string domain = soup_cookie_get_domain(cookie);
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    bool same_site = SameSite(domain, top.host);
    // As the engine takes them: no third-party cookies unless the player's
    // policy accepts them, and none made for same-site use from another site.
    if (!same_site && (*accept_ != WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS ||
                       soup_cookie_get_same_site_policy(cookie) != SOUP_SAME_SITE_POLICY_NONE))
      continue;
    webkit_cookie_manager_add_cookie(cookies_, cookie, nullptr, nullptr, nullptr);
  }
  g_slist_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
}

}  // namespace engine
