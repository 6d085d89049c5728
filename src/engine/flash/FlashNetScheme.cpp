#include "engine/flash/FlashNetScheme.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/EngineLog.h"
#include "engine/flash/FlashNetFetchText.h"
#include "engine/flash/SchemeResponse.h"

namespace engine {
namespace {

// Headers the engine adds to every request of a page: what the movie set
// itself is the rest.
const char* const kEngineHeaders[] = {"accept", "accept-encoding", "accept-language", "cache-control", "connection",
                                      "content-length", "content-type", "cookie", "host", "origin", "pragma",
                                      "referer", "user-agent"};

bool IsEngineHeader(const char* name) {
  gchar* lower = g_ascii_strdown(name, -1);
  bool engine = std::any_of(std::begin(kEngineHeaders), std::end(kEngineHeaders),
                            [&](const char* header) { return std::strcmp(header, lower) == 0; }) ||
                g_str_has_prefix(lower, "sec-") || g_str_has_prefix(lower, "access-control-");
  g_free(lower);
  return engine;
}

std::string Header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// The query's parameters of a scheme address ("url", "movies", ...).
std::map<std::string, std::string> LoadParams(const char* address) {
  std::map<std::string, std::string> params;
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* query = uri ? g_uri_get_query(uri) : nullptr;
  GHashTable* table = query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr) : nullptr;
  if (uri) g_uri_unref(uri);
  if (!table) return params;
  GHashTableIter iter;
  gpointer name, value;
  g_hash_table_iter_init(&iter, table);
  while (g_hash_table_iter_next(&iter, &name, &value))
    params.emplace(static_cast<const char*>(name), static_cast<const char*>(value));
  g_hash_table_unref(table);
  return params;
}

std::string Param(const std::map<std::string, std::string>& params, const char* name) {
  auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

// The asking frame's origin, when it is one of the platform's.
std::optional<WebOrigin> PlatformFrame(WebKitURISchemeRequest* request, const FlashNet& net) {
  std::optional<WebOrigin> frame = WebOrigin::Of(Header(webkit_uri_scheme_request_get_http_headers(request), "Origin"));
  if (!frame || std::find(net.platform.begin(), net.platform.end(), frame->ToString()) == net.platform.end())
    return std::nullopt;
  return frame;
}

// The sites the page names as its movies', where the scheme served it a
// movie of that site; the frame's own otherwise.
std::vector<WebOrigin> MovieSites(const std::string& named, const WebOrigin& frame, WebKitWebView* view,
                                  const FlashNet& net) {
  std::vector<WebOrigin> movies;
  gchar** parts = g_strsplit(named.c_str(), " ", -1);
  for (gchar** part = parts; *part; ++part) {
    std::optional<WebOrigin> site = WebOrigin::Of(*part);
    if (!site || !site->IsHttp() || std::find(movies.begin(), movies.end(), *site) != movies.end()) continue;
    if (*site == frame || net.movie_sites.Has(view, site->ToString())) movies.push_back(*site);
  }
  g_strfreev(parts);
  if (movies.empty()) movies.push_back(frame);
  return movies;
}

// A preflight of the emulator's own fetch (a movie's own headers, a type
// that is no form's): the platform's frames may send anything here; what
// reaches a site is decided per load.
void AnswerPreflight(WebKitURISchemeRequest* request, const std::string& origin) {
  SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(request);
  SchemeResponse(204, "text/plain")
      .Header("Access-Control-Allow-Origin", origin)
      .Header("Access-Control-Allow-Methods", "GET, POST")
      .Header("Access-Control-Allow-Headers", Header(incoming, "Access-Control-Request-Headers"))
      .Header("Access-Control-Max-Age", "600")
      .Header("Vary", "Origin")
      .SendEmpty(request);
}

void Refuse(WebKitURISchemeRequest* request, guint status, const std::string& why) {
  LogEngine("WARNING", "Flash load refused (" + why + "): " + webkit_uri_scheme_request_get_uri(request));
  SchemeResponse(status, "text/plain").SendEmpty(request);
}

}  // namespace

void FlashNetScheme::Register(WebKitWebContext* context, const std::string& cache_folder,
                              std::vector<std::string> platform_origins) {
  auto net = std::make_shared<FlashNet>(context, cache_folder, std::move(platform_origins));
  webkit_web_context_register_uri_scheme(context, kScheme, &FlashNetScheme::OnRequest, new FlashNetScheme(net),
                                         &FlashNetScheme::Destroy);
  // Secure, so that the pages of an https site may fetch it too (a load's
  // own mixed content is refused per load), and CORS-enabled: the platform's
  // frames fetch it from their own origins.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

std::string FlashNetScheme::FetchScript(const std::vector<std::string>& platform_origins) {
  std::string list = "[";
  for (const std::string& origin : platform_origins) list += (list.size() > 1 ? ",\"" : "\"") + origin + "\"";
  list += "]";
  // WebKit's allow list keeps the script from other hosts, this check from
  // other ports of the same host.
  return "if (" + list + ".indexOf(location.origin) >= 0) " + std::string(kFlashNetFetchText) + "(\"" +
         kLoadAddress + "\");\n";
}

std::optional<FlashLoadRequest> FlashNetScheme::ReadLoad(WebKitURISchemeRequest* request, const FlashNet& net,
                                                         std::string* why) {
  std::optional<WebOrigin> frame = PlatformFrame(request, net);
  if (!frame) {
    *why = "not a frame of the platform's sites";
    return std::nullopt;
  }
  SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(request);
  std::map<std::string, std::string> params = LoadParams(webkit_uri_scheme_request_get_uri(request));
  FlashLoadRequest load;
  load.request = GObjectPtr<WebKitURISchemeRequest>::Retain(request);
  load.frame = *frame;
  load.url = Param(params, "url");
  std::optional<WebOrigin> target = WebOrigin::Of(load.url);
  if (!target || !target->IsHttp()) {
    *why = "not an http or https address";
    return std::nullopt;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  std::optional<WebOrigin> top = view ? WebOrigin::Of(webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "")
                                      : std::nullopt;
  load.top = top ? *top : *frame;
  load.movies = MovieSites(Param(params, "movies"), *frame, view, net);
  // The plug-in loaded with GET and POST only.
  load.method = Param(params, "method") == "POST" ? "POST" : "GET";
  if (load.method == "POST") {
    gsize size = 0;
    guchar* body = g_base64_decode(Param(params, "body").c_str(), &size);
    load.body.assign(reinterpret_cast<const char*>(body), size);
    g_free(body);
    load.content_type = Param(params, "type");
  }
  load.accept_language = Header(incoming, "Accept-Language");
  if (view) {
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view));
    load.user_agent = agent ? agent : "";
  }
  SoupMessageHeadersIter iter;
  const char *name, *value;
  if (incoming) soup_message_headers_iter_init(&iter, incoming);
  while (incoming && soup_message_headers_iter_next(&iter, &name, &value))
    if (!IsEngineHeader(name)) load.headers.emplace_back(name, value);
  return load;
}

void FlashNetScheme::OnRequest(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<FlashNetScheme*>(self)->Answer(request);
}

void FlashNetScheme::Destroy(gpointer self) {
  delete static_cast<FlashNetScheme*>(self);
}

void FlashNetScheme::Answer(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::string why;
  if (g_strcmp0(method, "OPTIONS") == 0) {
    std::optional<WebOrigin> frame = PlatformFrame(request, *net_);
    if (!frame) return Refuse(request, 403, "not a frame of the platform's sites");
    return AnswerPreflight(request, frame->ToString());
  }
  // The emulator's fetch asks with GET, a POST's body in the address:
  // WebKit crashes reading a scheme request's body of a Blob.
  if (g_strcmp0(method, "GET") != 0) return Refuse(request, 405, "method");
  std::optional<FlashLoadRequest> load = ReadLoad(request, *net_, &why);
  if (!load) return Refuse(request, 403, why);
  FlashNetLoad::Start(net_, std::move(*load));
}

}  // namespace engine
