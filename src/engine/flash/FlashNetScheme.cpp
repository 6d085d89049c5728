/*
 * Carries the emulator's http(s) loads over libsoup and hands the answers back to WebKit.
 * OnRequest turns a request into a Load, Prepare builds the outgoing message, and Send starts it;
 * a POST to another site first passes through WithPolicy. OnLoadRead then judges the site that
 * finally answered and ends in Deliver or Refuse, with movies taking a detour through a worker
 * thread. The callbacks own what they work on: a Load or PolicyFetch travels as a raw pointer
 * through libsoup and is taken back into a smart pointer on arrival. The session and the policies
 * already read sit in one Shared.
 */
#include "engine/flash/FlashNetScheme.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "engine/EngineContext.h"
#include "engine/EngineLog.h"
#include "engine/flash/SwfFontNames.h"

namespace engine {

// Held by the handler and by each pending Load and PolicyFetch, so the session and the map last
// until the last of them is done, even if the context drops the handler first.
struct FlashNetScheme::Shared {
  GObjectPtr<SoupSession> session;
  std::map<std::string, CrossDomainPolicy> policies;  // site -> its policy, read once per run
};

namespace {

using Shared = FlashNetScheme::Shared;
using PolicyReady = std::function<void(const CrossDomainPolicy&)>;

// One load of the emulator's, from the request to its answer.
struct Load {
  std::shared_ptr<Shared> shared;
  GObjectPtr<WebKitURISchemeRequest> request;
  // Kept after sending, because the status, the headers and the address reached after redirects
  // are read from it once the body is in.
  GObjectPtr<SoupMessage> message;
  std::string origin;     // the requesting page's Origin header, as it came
  std::string requester;  // its site (SiteOf)
  // Starts as the address in this scheme and becomes the http(s) one after TargetOf, so a refusal
  // logs whichever stage it had reached.
  std::string target;
};

// The policy file of a site being read, and who waits for it.
struct PolicyFetch {
  std::shared_ptr<Shared> shared;
  GObjectPtr<SoupMessage> message;
  std::string site;
  PolicyReady ready;
};

bool IsSecure(const std::string& site) {
  return site.rfind("https:", 0) == 0;
}

std::string HostOf(const std::string& site) {
  GUri* uri = g_uri_parse(site.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::string();
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return host;
}

// The common end of refusals and deliveries; it finishes the WebKit request, so it must run once
// per Load. The origin is still empty when OnRequest refuses a method or address before Prepare
// has run, and then no allow header is added.
void Answer(Load& load, GInputStream* stream, gint64 length, guint status, const char* content_type) {
  auto response = GObjectPtr<WebKitURISchemeResponse>::Adopt(webkit_uri_scheme_response_new(stream, length));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, content_type, nullptr);
  // The requesting page, and no other, may read the answer.
  if (!load.origin.empty()) soup_message_headers_append(headers, "Access-Control-Allow-Origin", load.origin.c_str());
  // The allow header above differs from one requesting origin to another.
  soup_message_headers_append(headers, "Vary", "Origin");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(load.request.get(), response.get());
}

void Refuse(Load& load, guint status, const std::string& why) {
  LogEngine("WARNING", "Flash load refused (" + why + "): " + load.target + " for " + load.requester);
  auto empty = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new());
  Answer(load, empty.get(), 0, status, "text/plain");
}

// Passes on the remote status as it came, so a 404 from the site stays a 404 for the movie. The
// length is taken from the bytes given here, not from the remote headers, since renamed fonts can
// change a movie's size.
void AnswerWith(Load& load, GBytes* body) {
  SoupMessageHeaders* headers = soup_message_get_response_headers(load.message.get());
  const char* type = soup_message_headers_get_content_type(headers, nullptr);
  auto stream = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(body));
  Answer(load, stream.get(), static_cast<gint64>(g_bytes_get_size(body)), soup_message_get_status(load.message.get()),
         type ? type : "application/octet-stream");
}

// A movie on its way to the emulator: its generic device fonts get the names
// the plug-in drew them with, off the UI thread (a large compressed movie
// takes a while to inflate).
struct Movie {
  Load load;
  // One reference belongs to this struct and its destructor drops it, so a Movie is passed by
  // pointer and not copied.
  GBytes* body;
  // Stays empty when the rewrite gives nothing back; the original body is then delivered.
  std::optional<std::string> shown;
  ~Movie() { g_bytes_unref(body); }
};

// Runs on a worker thread: it touches only the bytes and the result, and leaves the Load's WebKit
// and libsoup objects alone.
void RenameFonts(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* movie = static_cast<Movie*>(data);
  gsize size = 0;
  const char* bytes = static_cast<const char*>(g_bytes_get_data(movie->body, &size));
  movie->shown = SwfFontNames::Rewrite(std::string_view(bytes, size));
  g_task_return_boolean(task, TRUE);
}

// Runs back in the main context that Deliver was called from, where the WebKit request may be
// finished.
void OnFontsRenamed(GObject*, GAsyncResult* result, gpointer) {
  auto* movie = static_cast<Movie*>(g_task_get_task_data(G_TASK(result)));
  // The task may end on its thread: the WebKit and libsoup objects are let
  // go of here.
  Load load = std::move(movie->load);
  if (!movie->shown) return AnswerWith(load, movie->body);
  GBytes* shown = g_bytes_new(movie->shown->data(), movie->shown->size());
  AnswerWith(load, shown);
  g_bytes_unref(shown);
}

bool StartsWith(GBytes* body, std::string_view magic) {
  gsize size = 0;
  const void* data = g_bytes_get_data(body, &size);
  // The size test comes first, so an empty or very short body is not read past its end.
  return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

// A movie whose fonts SwfFontNames can read (an LZMA one it cannot).
bool IsMovie(GBytes* body) {
  return StartsWith(body, "FWS") || StartsWith(body, "CWS");
}

// The caller keeps its own reference on the body and may drop it on return: the memory stream or
// the Movie takes another.
void Deliver(Load& load, GBytes* body) {
  if (!IsMovie(body)) return AnswerWith(load, body);
  GTask* task = g_task_new(nullptr, nullptr, &OnFontsRenamed, nullptr);
  g_task_set_task_data(task, new Movie{load, g_bytes_ref(body), std::nullopt},
                       [](gpointer movie) { delete static_cast<Movie*>(movie); });
  g_task_run_in_thread(task, &RenameFonts);
  // The running task holds its own reference, so this one can go at once.
  g_object_unref(task);
}

// Stores the outcome of a failed read too, so a site without a usable policy file is not asked
// again by later loads in this run.
void OnPolicyRead(GObject* session, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PolicyFetch> fetch(static_cast<PolicyFetch*>(data));
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, nullptr);
  std::string text;
  // The plug-in took a policy file only from the site itself: redirects and
  // error pages grant nothing.
  if (body && soup_message_get_status(fetch->message.get()) == SOUP_STATUS_OK)
    text.assign(static_cast<const char*>(g_bytes_get_data(body, nullptr)), g_bytes_get_size(body));
  if (body) g_bytes_unref(body);
  const CrossDomainPolicy& policy =
      fetch->shared->policies.insert_or_assign(fetch->site, CrossDomainPolicy::Parse(text)).first->second;
  // The policy is a reference into the map; map entries stay in place when others are added.
  fetch->ready(policy);
}

// Calls |ready| with |site|'s policy, reading it first if this run has not.
void WithPolicy(const std::shared_ptr<Shared>& shared, const std::string& site, PolicyReady ready) {
  // A known policy calls |ready| before this function returns, an unknown one later from
  // OnPolicyRead. Callers must cope with both. Loads that arrive while a read is still under way
  // start their own, and the last to finish sets the entry.
  auto known = shared->policies.find(site);
  if (known != shared->policies.end()) return ready(known->second);
  std::string address = site + "/crossdomain.xml";
  auto message = GObjectPtr<SoupMessage>::Adopt(soup_message_new("GET", address.c_str()));
  if (!message) return ready(CrossDomainPolicy());
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  // Taken before the move below empties |message|.
  SoupMessage* raw = message.get();
  auto* fetch = new PolicyFetch{shared, std::move(message), site, std::move(ready)};
  soup_session_send_and_read_async(shared->session.get(), raw, G_PRIORITY_DEFAULT, nullptr, &OnPolicyRead, fetch);
}

void OnLoadRead(GObject* session, GAsyncResult* result, gpointer data) {
  // Shared rather than unique, because the lambda below becomes a std::function, which must be
  // copyable.
  std::shared_ptr<Load> load(static_cast<Load*>(data));
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
  if (!body) {
    LogEngine("WARNING", "Flash load failed (" + std::string(error->message) + "): " + load->target);
    webkit_uri_scheme_request_finish_error(load->request.get(), error);
    g_error_free(error);
    return;
  }
  // Redirects were followed: what counts is the site that answered.
  gchar* final_address = g_uri_to_string(soup_message_get_uri(load->message.get()));
  std::string site = SiteOf(final_address);
  g_free(final_address);
  // The page's own site and display content need no policy. For example, a PNG from another site
  // is delivered here, while an XML file from there goes on to the policy check.
  if (site == load->requester || FlashNetScheme::IsDisplayContent(body)) {
    Deliver(*load, body);
    g_bytes_unref(body);
    return;
  }
  // The lambda takes over the body's reference and drops it after either outcome, which relies on
  // |ready| being called exactly once.
  WithPolicy(load->shared, site, [load, body, site](const CrossDomainPolicy& policy) {
    if (policy.Allows(HostOf(load->requester), IsSecure(load->requester), IsSecure(site)))
      Deliver(*load, body);
    else
      Refuse(*load, 403, "not allowed by " + site + "/crossdomain.xml");
    g_bytes_unref(body);
  });
}

void Send(std::unique_ptr<Load> load) {
  // Both pointers are read before release() empties |load|; the order in which call arguments are
  // evaluated is not fixed. OnLoadRead becomes the owner.
  SoupMessage* message = load->message.get();
  SoupSession* session = load->shared->session.get();
  soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, nullptr, &OnLoadRead, load.release());
}

// The request's body, for a POST.
GBytes* RequestBody(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return nullptr;
  auto out = GObjectPtr<GOutputStream>::Adopt(g_memory_output_stream_new_resizable());
  // Reads the whole body before going on. The target must be closed here, since its bytes can be
  // stolen only from a closed stream.
  g_output_stream_splice(out.get(), stream, G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET, nullptr, nullptr);
  g_object_unref(stream);
  return g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(out.get()));
}

// Builds the outgoing message as the page would send it; false when the
// request is no load of the emulator's.
bool Prepare(Load& load, const char* method, std::string* why) {
  SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(load.request.get());
  // The emulator's loads are CORS requests: they name their page's site.
  const char* origin = incoming ? soup_message_headers_get_one(incoming, "Origin") : nullptr;
  load.origin = origin ? origin : "";
  load.requester = origin ? SiteOf(origin) : std::string();
  // A request without an Origin header leaves the requester empty and stops here, before anything
  // is sent.
  if (load.requester.rfind("http", 0) != 0) {
    *why = "no page origin";
    return false;
  }
  load.message = GObjectPtr<SoupMessage>::Adopt(soup_message_new(method, load.target.c_str()));
  if (!load.message) {
    *why = "bad address";
    return false;
  }
  SoupMessageHeaders* outgoing = soup_message_get_request_headers(load.message.get());
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(load.request.get())) {
    if (const char* page = webkit_web_view_get_uri(view)) soup_message_headers_replace(outgoing, "Referer", page);
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view));
    if (agent) soup_message_headers_replace(outgoing, "User-Agent", agent);
  }
  if (std::strcmp(method, "POST") == 0) {
    const char* type = incoming ? soup_message_headers_get_one(incoming, "Content-Type") : nullptr;
    if (GBytes* body = RequestBody(load.request.get())) {
      soup_message_set_request_body_from_bytes(load.message.get(),
                                               type ? type : "application/x-www-form-urlencoded", body);
      g_bytes_unref(body);
    }
  }
  return true;
}

// The proxy the environment names, if any. GIO's default resolver would
// read the desktop's settings through a session-bus connection of this
// process, which ends the process when that bus goes away.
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

}  // namespace

FlashNetScheme::FlashNetScheme(WebKitWebContext*) : shared_(std::make_shared<Shared>()) {
  // Null when no proxy is named; passing that null explicitly makes libsoup connect directly
  // instead of falling back to the default resolver.
  auto proxy = GObjectPtr<GProxyResolver>::Adopt(EnvironmentProxy());
  shared_->session = GObjectPtr<SoupSession>::Adopt(
      soup_session_new_with_options("timeout", 60, "proxy-resolver", proxy.get(), nullptr));
}

void FlashNetScheme::Register(WebKitWebContext* context) {
  // The context owns the new handler and frees it through Destroy.
  webkit_web_context_register_uri_scheme(context, kScheme, &FlashNetScheme::OnRequest, new FlashNetScheme(context),
                                         &FlashNetScheme::Destroy);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Pages on https could not load from the scheme as mixed content otherwise, and fetch needs it
  // CORS-enabled.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

std::string FlashNetScheme::ConfigEntries() {
  // "http://host:port/path?q" becomes "kestrune-flash-net://http/host:port/path?q".
  return std::string("    urlRewriteRules: [[/^(https?):\\/\\/(.*)$/i, \"") + kScheme + "://$1/$2\"]],\n";
}

std::optional<std::string> FlashNetScheme::TargetOf(const std::string& address) {
  std::string prefix = std::string(kScheme) + "://";
  if (address.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string rest = address.substr(prefix.size());
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string scheme = rest.substr(0, slash);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string target = scheme + "://" + rest.substr(slash + 1);
  GUri* uri = g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr);
  bool ok = uri && g_uri_get_host(uri) && *g_uri_get_host(uri);
  if (uri) g_uri_unref(uri);
  if (!ok) return std::nullopt;
  return target;
}

// Goes by the leading bytes alone, not the declared content type. "ZWS" counts here although
// IsMovie leaves it out, so such a movie is shown with its fonts untouched.
bool FlashNetScheme::IsDisplayContent(GBytes* body) {
  return IsMovie(body) || StartsWith(body, "ZWS") || StartsWith(body, "\x89PNG\r\n\x1a\n") ||
         StartsWith(body, "\xff\xd8\xff") || StartsWith(body, "GIF87a") || StartsWith(body, "GIF89a");
}

void FlashNetScheme::OnRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto load = std::make_unique<Load>();
  load->shared = static_cast<FlashNetScheme*>(self)->shared_;
  load->request = GObjectPtr<WebKitURISchemeRequest>::Retain(request);
  load->target = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The plug-in loaded with GET and POST only.
  if (!method || (std::strcmp(method, "GET") != 0 && std::strcmp(method, "POST") != 0))
    return Refuse(*load, 405, "method");
  std::optional<std::string> target = TargetOf(load->target);
  if (!target) return Refuse(*load, 400, "not an http or https address");
  load->target = *target;
  std::string why;
  if (!Prepare(*load, method, &why)) return Refuse(*load, 403, why);
  std::string site = SiteOf(load->target);
  // A GET may go out unchecked because OnLoadRead withholds its answer if the policy says no.
  if (site == load->requester || std::strcmp(method, "GET") == 0) return Send(std::move(load));
  // A POST elsewhere is data the site must have allowed before it is sent.
  std::shared_ptr<Load> pending(load.release());
  WithPolicy(pending->shared, site, [pending, site](const CrossDomainPolicy& policy) {
    if (!policy.Allows(HostOf(pending->requester), IsSecure(pending->requester), IsSecure(site)))
      return Refuse(*pending, 403, "not allowed by " + site + "/crossdomain.xml");
    // Send wants sole ownership, which a shared pointer cannot give up, so it gets a copy of the
    // Load.
    Send(std::make_unique<Load>(*pending));
  });
}

void FlashNetScheme::Destroy(gpointer self) {
  delete static_cast<FlashNetScheme*>(self);
}

}  // namespace engine
