#include "engine/flash/FlashNetScheme.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/EngineLog.h"
#include "engine/flash/FlashMovieReader.h"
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

// The query's parameters of a scheme address ("url", "movies").
GHashTable* LoadParams(const char* address) {
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* query = uri ? g_uri_get_query(uri) : nullptr;
  GHashTable* params = query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr) : nullptr;
  if (uri) g_uri_unref(uri);
  return params;
}

std::string Param(GHashTable* params, const char* name) {
  const char* value = params ? static_cast<const char*>(g_hash_table_lookup(params, name)) : nullptr;
  return value ? value : "";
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

// A POST's body, read without blocking, up to what a movie may send;
// nothing when it is larger.
using BodyDone = std::function<void(std::optional<std::string>)>;

struct BodyRead {
  GObjectPtr<GInputStream> stream;
  std::string body;
  BodyDone done;
};

void ReadMore(std::unique_ptr<BodyRead> read);

void OnBodyRead(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, nullptr);
  gsize size = bytes ? g_bytes_get_size(bytes) : 0;
  if (size > 0) read->body.append(static_cast<const char*>(g_bytes_get_data(bytes, nullptr)), size);
  if (bytes) g_bytes_unref(bytes);
  if (read->body.size() > FlashMovieReader::kMaxRewriteSize) return read->done(std::nullopt);
  if (size == 0) return read->done(std::move(read->body));
  ReadMore(std::move(read));
}

void ReadMore(std::unique_ptr<BodyRead> read) {
  GInputStream* stream = read->stream.get();
  g_input_stream_read_bytes_async(stream, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, &OnBodyRead, read.release());
}

void ReadBody(WebKitURISchemeRequest* request, BodyDone done) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return done(std::string());
  ReadMore(std::make_unique<BodyRead>(BodyRead{GObjectPtr<GInputStream>::Adopt(body), std::string(), std::move(done)}));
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
         kLoadAddress + "\", \"" + kFontsAddress + "\");\n";
}

std::optional<FlashLoadRequest> FlashNetScheme::ReadLoad(WebKitURISchemeRequest* request, const FlashNet& net,
                                                         std::string* why) {
  SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(request);
  std::optional<WebOrigin> frame = WebOrigin::Of(Header(incoming, "Origin"));
  if (!frame || std::find(net.platform.begin(), net.platform.end(), frame->ToString()) == net.platform.end()) {
    *why = "not a frame of the platform's sites";
    return std::nullopt;
  }
  GHashTable* params = LoadParams(webkit_uri_scheme_request_get_uri(request));
  FlashLoadRequest load;
  load.request = GObjectPtr<WebKitURISchemeRequest>::Retain(request);
  load.frame = *frame;
  load.url = Param(params, "url");
  std::string movies = Param(params, "movies");
  if (params) g_hash_table_unref(params);
  std::optional<WebOrigin> target = WebOrigin::Of(load.url);
  if (!target || !target->IsHttp()) {
    *why = "not an http or https address";
    return std::nullopt;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  std::optional<WebOrigin> top = view ? WebOrigin::Of(webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "")
                                      : std::nullopt;
  load.top = top ? *top : *frame;
  load.movies = MovieSites(movies, *frame, view, net);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  load.method = method ? method : "GET";
  load.content_type = Header(incoming, "Content-Type");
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

// A movie the page's own fetch loaded, sent back with its fonts renamed.
void FlashNetScheme::RenameFonts(WebKitURISchemeRequest* request) {
  std::optional<WebOrigin> frame = WebOrigin::Of(Header(webkit_uri_scheme_request_get_http_headers(request), "Origin"));
  if (!frame || !IsPlatform(*frame) || g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0)
    return Refuse(request, 403, "not a movie of the platform's frames");
  auto keep = GObjectPtr<WebKitURISchemeRequest>::Retain(request);
  std::string origin = frame->ToString();
  ReadBody(request, [keep, origin](std::optional<std::string> body) {
    if (!body) return Refuse(keep.get(), 413, "a movie over the limit");
    std::string* text = new std::string(std::move(*body));
    GBytes* movie = g_bytes_new_with_free_func(text->data(), text->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, text);
    FlashMovieReader::RenameFonts(movie, [keep, origin](GBytes* renamed, GInputStream*) {
      auto stream = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(renamed));
      SchemeResponse(200, "application/x-shockwave-flash")
          .Header("Access-Control-Allow-Origin", origin)
          .Header("Cache-Control", "no-store")
          .Send(keep.get(), stream.get(), static_cast<gint64>(g_bytes_get_size(renamed)));
    });
  });
}

bool FlashNetScheme::IsPlatform(const WebOrigin& frame) const {
  return std::find(net_->platform.begin(), net_->platform.end(), frame.ToString()) != net_->platform.end();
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
    std::optional<WebOrigin> frame =
        WebOrigin::Of(Header(webkit_uri_scheme_request_get_http_headers(request), "Origin"));
    if (!frame || !IsPlatform(*frame)) return Refuse(request, 403, "not a frame of the platform's sites");
    return AnswerPreflight(request, frame->ToString());
  }
  // The plug-in loaded with GET and POST only.
  if (g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "POST") != 0) return Refuse(request, 405, "method");
  if (g_str_has_prefix(webkit_uri_scheme_request_get_uri(request), kFontsAddress)) return RenameFonts(request);
  std::optional<FlashLoadRequest> load = ReadLoad(request, *net_, &why);
  if (!load) return Refuse(request, 403, why);
  if (load->method != "POST") return FlashNetLoad::Start(net_, std::move(*load));
  auto net = net_;
  auto pending = std::make_shared<FlashLoadRequest>(std::move(*load));
  ReadBody(request, [net, pending](std::optional<std::string> body) {
    if (!body) return Refuse(pending->request.get(), 413, "a body over the limit");
    pending->body = std::move(*body);
    FlashNetLoad::Start(net, std::move(*pending));
  });
}

}  // namespace engine
