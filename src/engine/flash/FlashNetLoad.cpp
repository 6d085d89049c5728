/*
 * Carries one Flash request from its checks to its answer as a chain of asynchronous steps. Hop
 * vets the address, CheckPolicy the method and headers, and Send issues the request; a redirect
 * goes through Follow back to Hop, while another answer is peeked at, judged by Decide and passed
 * on by Deliver. Callbacks hold a shared pointer to the load, which keeps it alive between steps.
 * Answer, Refuse and Fail end it, and the shared done_ flag lets just the first of them reply.
 */
#include "engine/flash/FlashNetLoad.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineLog.h"
#include "engine/flash/FlashMovieReader.h"
#include "engine/flash/LoadBodyStream.h"
#include "engine/flash/NetworkReach.h"
#include "engine/flash/PacedStream.h"
#include "engine/flash/SchemeResponse.h"
#include "engine/webkit/MessageCodec.h"

namespace engine {
namespace {

constexpr int kMaxRedirects = 20;
// Enough for the signatures tested here, the longest being PNG's eight bytes.
constexpr gsize kPeekSize = 16;
constexpr gsize kStreamBuffer = 64 * 1024;

// substr shortens to what is there, so a text shorter than the prefix is simply unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A movie whose fonts can be renamed (not an LZMA one).
bool IsReadableMovie(std::string_view head) {
  return StartsWith(head, "FWS") || StartsWith(head, "CWS");
}

bool IsMovie(std::string_view head) {
  return IsReadableMovie(head) || StartsWith(head, "ZWS");
}

bool IsRedirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Browsers parse addresses leniently: a bare "%" in a query is sent as is.
GUri* ParseRelaxed(const std::string& url) {
  return g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED), nullptr);
}

// Answered from the page's main thread after what WebKit sent that page
// before: its messages to a page keep their order.
void OnPingAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes back the function that ReachOf allocated for this call, so it is freed once it has run.
  std::unique_ptr<std::function<void()>> reached(static_cast<std::function<void()>*>(data));
  WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (answer) g_object_unref(answer);
  // Without an answer the page or its process is gone: nothing waits.
  (*reached)();
}

// Builds the function a paced stream uses to wait for the page: it pings the page and calls
// |reached| on the reply, or at once when the view is gone. It holds the view weakly, so waiting
// does not prolong the view's life. The GWeakRef sits on the heap because it must not move once
// initialised, and behind a shared_ptr because a std::function must be copyable.
PageReach ReachOf(WebKitWebView* view) {
  std::shared_ptr<GWeakRef> page(new GWeakRef, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    delete ref;
  });
  g_weak_ref_init(page.get(), view);
  return [page](std::function<void()> reached) {
    // A strong reference for the length of the call, given back below.
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(page.get()));
    if (!view) return reached();
    webkit_web_view_send_message_to_page(view, webkit_user_message_new(kProcessPing, nullptr), nullptr, &OnPingAnswered,
                                         new std::function<void()>(std::move(reached)));
    g_object_unref(view);
  };
}

}  // namespace

// Judges by the leading bytes and ignores the declared content type. Decide delivers what passes
// here without asking for a policy.
bool FlashNetLoad::IsDisplayContent(std::string_view body) {
  return IsMovie(body) || StartsWith(body, "\x89PNG\r\n\x1a\n") || StartsWith(body, "\xff\xd8\xff") ||
         StartsWith(body, "GIF87a") || StartsWith(body, "GIF89a");
}

// url_, method_ and headers_ start as copies because redirects and policies change them, while in_
// keeps what was asked.
FlashNetLoad::FlashNetLoad(std::shared_ptr<FlashNet> net, FlashLoadRequest request)
    : net_(std::move(net)),
      in_(std::move(request)),
      url_(in_.url),
      method_(in_.method),
      headers_(in_.headers),
      cancellable_(GObjectPtr<GCancellable>::Adopt(g_cancellable_new())) {
  // A view that goes takes its loads with it.
  view_ = webkit_uri_scheme_request_get_web_view(in_.request.get());
  if (view_) g_object_weak_ref(G_OBJECT(view_), &FlashNetLoad::OnViewGone, this);
}

FlashNetLoad::~FlashNetLoad() {
  // After OnViewGone the pointer is null: the weak reference has already fired and there is no
  // view left to remove it from.
  if (view_) g_object_weak_unref(G_OBJECT(view_), &FlashNetLoad::OnViewGone, this);
}

void FlashNetLoad::OnViewGone(gpointer self, GObject*) {
  auto* load = static_cast<FlashNetLoad*>(self);
  load->view_ = nullptr;
  // Pending operations that were given this cancellable end early, and their callbacks let go of
  // the load.
  g_cancellable_cancel(load->cancellable_.get());
}

void FlashNetLoad::Start(std::shared_ptr<FlashNet> net, FlashLoadRequest request) {
  // The shared pointer must exist before Hop runs, because Hop calls shared_from_this; the
  // constructor could not start the work.
  std::shared_ptr<FlashNetLoad> load(new FlashNetLoad(std::move(net), std::move(request)));
  load->Hop();
}

bool FlashNetLoad::OwnSite(const WebOrigin& site) const {
  return std::all_of(in_.movies.begin(), in_.movies.end(), [&](const WebOrigin& movie) { return movie == site; });
}

bool FlashNetLoad::PolicyAllows(const CrossDomainPolicy& policy, const WebOrigin& site) const {
  // Each movie passes on its own: with movies of sites A and B and a target of A, the first passes
  // as A's own and the second needs A's policy.
  return std::all_of(in_.movies.begin(), in_.movies.end(), [&](const WebOrigin& movie) {
    return movie == site || policy.Allows(movie.host, movie.IsSecure(), site.IsSecure());
  });
}

// strict-origin-when-cross-origin, the browsers' default, from the frame's
// origin: the page's own path stays with the page.
std::string FlashNetLoad::Referrer(const WebOrigin& target) const {
  if (in_.frame.IsSecure() && !target.IsSecure()) return std::string();
  return in_.frame.ToString() + "/";
}

// Runs for the first address and again after each followed redirect, so a site cannot lead the
// load to an address that would have been refused at the start.
void FlashNetLoad::Hop() {
  std::optional<WebOrigin> target = WebOrigin::Of(url_);
  if (!target || !target->IsHttp()) return Refuse(400, "not an http or https address");
  target_ = *target;
  // As the engine refuses a secure page's script an insecure load; loopback
  // is trustworthy to it.
  if (in_.frame.IsSecure() && !target_.IsSecure() && !NetworkReach::IsLocalHost(target_.host))
    return Refuse(403, "mixed content");
  auto self = shared_from_this();
  // Looks up the page's host first: a page that is itself on the local network may reach local
  // targets, so the target is looked up just for other pages.
  net_->reach.ResolvesLocal(in_.frame.host, cancellable_.get(), [self](bool page_local) {
    if (page_local) return self->CheckPolicy();
    self->net_->reach.ResolvesLocal(self->target_.host, self->cancellable_.get(), [self](bool local) {
      if (local) return self->Refuse(403, "an address of the player's own network, for a page of the internet");
      self->CheckPolicy();
    });
  });
}

// A POST, or the movie's own headers, go to another site only as far as its
// policy allows them, before anything is sent.
void FlashNetLoad::CheckPolicy() {
  // A plain GET without extra headers goes out unasked; Decide judges its answer later.
  if (OwnSite(target_) || (method_ != "POST" && in_.headers.empty())) return SendWithCookies();
  auto self = shared_from_this();
  net_->policies->With(target_, [self](const CrossDomainPolicy& policy) {
    if (self->method_ == "POST" && !self->PolicyAllows(policy, self->target_))
      return self->Refuse(403, "POST not allowed by " + self->target_.ToString() + "/crossdomain.xml");
    // Built anew from the original request, so headers that one site's policy dropped can return
    // when a redirect leads to a site that allows them. A header that is not allowed for all the
    // movies is left out and the load goes on.
    self->headers_.clear();
    for (const auto& header : self->in_.headers) {
      bool allowed = std::all_of(self->in_.movies.begin(), self->in_.movies.end(), [&](const WebOrigin& movie) {
        return policy.AllowsHeader(movie.host, movie.IsSecure(), self->target_.IsSecure(), header.first);
      });
      if (allowed) self->headers_.push_back(header);
    }
    self->SendWithCookies();
  });
}

void FlashNetLoad::SendWithCookies() {
  auto self = shared_from_this();
  // Asked again on each hop, as the cookies depend on the current address.
  net_->session.CookieHeader(url_, in_.top, cancellable_.get(), [self](std::string cookies) {
    // The view has gone, so the load ends here without an answer.
    if (g_cancellable_is_cancelled(self->cancellable_.get())) return;
    self->Send(cookies);
  });
}

void FlashNetLoad::Send(const std::string& cookies) {
  GUri* uri = ParseRelaxed(url_);
  if (!uri) return Refuse(400, "bad address");
  message_ = GObjectPtr<SoupMessage>::Adopt(soup_message_new_from_uri(method_.c_str(), uri));
  g_uri_unref(uri);
  // Redirects are followed here, hop by hop, each checked as the first.
  soup_message_add_flags(message_.get(), SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message_.get());
  // The movie's headers go in first. The replacing calls below then win over a movie's header of
  // the same name wherever they have a value to set.
  for (const auto& [name, value] : headers_) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (!in_.user_agent.empty()) soup_message_headers_replace(headers, "User-Agent", in_.user_agent.c_str());
  if (!in_.accept_language.empty()) soup_message_headers_replace(headers, "Accept-Language", in_.accept_language.c_str());
  std::string referrer = Referrer(target_);
  if (!referrer.empty()) soup_message_headers_replace(headers, "Referer", referrer.c_str());
  if (!cookies.empty()) soup_message_headers_replace(headers, "Cookie", cookies.c_str());
  // Tests the current method: a redirect that turned the POST into a GET sends no body, while
  // after 307 or 308 the body is sent again from in_, which stays unchanged.
  if (method_ == "POST") {
    GBytes* body = g_bytes_new(in_.body.data(), in_.body.size());
    const char* type = in_.content_type.empty() ? "application/x-www-form-urlencoded" : in_.content_type.c_str();
    soup_message_set_request_body_from_bytes(message_.get(), type, body);
    g_bytes_unref(body);
    // An empty POST says so: servers refuse one without a length (411).
    if (in_.body.empty()) soup_message_headers_set_content_length(headers, 0);
  }
  SoupSession* session = net_->session.session();
  // The C callback carries one raw pointer, so a shared pointer on the heap keeps the load alive
  // until OnSent takes it over.
  soup_session_send_async(session, message_.get(), G_PRIORITY_DEFAULT, cancellable_.get(), &FlashNetLoad::OnSent,
                          new std::shared_ptr<FlashNetLoad>(shared_from_this()));
}

void FlashNetLoad::OnSent(GObject* session, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<FlashNetLoad>> self(static_cast<std::shared_ptr<FlashNetLoad>*>(data));
  GError* error = nullptr;
  GInputStream* body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
  if (!body) return (*self)->Fail(error);
  (*self)->OnAnswer(body);
  g_object_unref(body);
}

void FlashNetLoad::OnAnswer(GInputStream* body) {
  // Done before a redirect is followed: the next hop asks for cookies anew, and Follow drops the
  // message these come from.
  net_->session.StoreCookies(message_.get(), in_.top);
  guint status = soup_message_get_status(message_.get());
  const char* location = soup_message_headers_get_one(soup_message_get_response_headers(message_.get()), "Location");
  // A redirect status without a Location is handled as an ordinary answer.
  if (IsRedirect(status) && location) return Follow(location);
  answer_ = GObjectPtr<GBufferedInputStream>::Adopt(NewLoadBodyStream(body, kStreamBuffer));
  Peek();
}

// As browsers follow: 307 and 308 keep the method and the body, 303 makes
// a GET, and so do 301 and 302 after a POST.
void FlashNetLoad::Follow(const char* location) {
  // The count rises before the test, so a count of 20 still passes and 21 is refused.
  if (++hops_ > kMaxRedirects) return Refuse(502, "too many redirects");
  gchar* next = g_uri_resolve_relative(url_.c_str(), location,
                                       static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (!next) return Refuse(502, "a redirect to no address");
  url_ = next;
  g_free(next);
  guint status = soup_message_get_status(message_.get());
  if (status == 303 || ((status == 301 || status == 302) && method_ == "POST")) method_ = "GET";
  // Comes last, since |location| and the status belong to this message.
  message_.reset();
  Hop();
}

// Repeats with OnPeeked until 16 bytes are buffered or the answer ends, since one fill may bring
// fewer than asked: with 5 bytes there, it asks for 11 more. Nothing is consumed, so the body
// still starts at its first byte.
void FlashNetLoad::Peek() {
  gsize available = g_buffered_input_stream_get_available(answer_.get());
  if (available >= kPeekSize) return Decide();
  g_buffered_input_stream_fill_async(answer_.get(), kPeekSize - available, G_PRIORITY_DEFAULT, cancellable_.get(),
                                     &FlashNetLoad::OnPeeked, new std::shared_ptr<FlashNetLoad>(shared_from_this()));
}

void FlashNetLoad::OnPeeked(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<FlashNetLoad>> self(static_cast<std::shared_ptr<FlashNetLoad>*>(data));
  GError* error = nullptr;
  gssize read = g_buffered_input_stream_fill_finish(G_BUFFERED_INPUT_STREAM(stream), result, &error);
  if (read < 0) return (*self)->Fail(error);
  if (read == 0) return (*self)->Decide();  // the whole answer is shorter
  (*self)->Peek();
}

// A view into the stream's buffer, good until the stream is next filled or read.
std::string_view FlashNetLoad::Head() const {
  gsize size = 0;
  const void* bytes = g_buffered_input_stream_peek_buffer(answer_.get(), &size);
  return std::string_view(static_cast<const char*>(bytes), std::min(size, kPeekSize));
}

// What answered is given to the movie when its movies' site answered, when
// it is display content, or when the answering site's policy allows every
// movie of the load. (An error page of a closed site is data like any.)
void FlashNetLoad::Decide() {
  if (OwnSite(target_) || IsDisplayContent(Head())) return Deliver();
  auto self = shared_from_this();
  net_->policies->With(target_, [self](const CrossDomainPolicy& policy) {
    if (!self->PolicyAllows(policy, self->target_))
      return self->Refuse(403, "not allowed by " + self->target_.ToString() + "/crossdomain.xml");
    self->Deliver();
  });
}

void FlashNetLoad::Deliver() {
  std::string_view head = Head();
  // Recorded under the site that answered last, after redirects.
  if (IsMovie(head) && view_) net_->movie_sites.Add(view_, target_.ToString());
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_.get());
  // A decoded answer's length is not the one the server named.
  gint64 length = soup_message_headers_get_one(headers, "Content-Encoding")
                      ? -1
                      : soup_message_headers_get_content_length(headers);
  // A missing or unknown length counts as small, because the reader stops by itself at its limit.
  bool small = length <= 0 || length <= static_cast<gint64>(FlashMovieReader::kMaxRewriteSize);
  if (!IsReadableMovie(head) || !small || soup_message_get_status(message_.get()) != SOUP_STATUS_OK)
    return Answer(G_INPUT_STREAM(answer_.get()), length);
  auto self = shared_from_this();
  FlashMovieReader::Read(answer_.get(), cancellable_.get(), [self, length](GBytes* movie, GInputStream* rest) {
    // The returned stream still has its buffered start, so the server's length holds. A movie that
    // comes back as bytes may have changed size and is measured again.
    if (rest) return self->Answer(rest, length);
    auto stream = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(movie));
    self->Answer(stream.get(), static_cast<gint64>(g_bytes_get_size(movie)));
  });
}

void FlashNetLoad::Answer(GInputStream* body, gint64 length) {
  if (std::exchange(done_, true)) return;
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_.get());
  const char* type = soup_message_headers_get_content_type(headers, nullptr);
  GObjectPtr<GInputStream> paced;
  // Without a view there is no page to keep in step with, and the body goes out as it is.
  if (view_) paced = GObjectPtr<GInputStream>::Adopt(NewPacedStream(body, ReachOf(view_)));
  SchemeResponse(soup_message_get_status(message_.get()), type ? type : "application/octet-stream")
      .Header("Access-Control-Allow-Origin", in_.frame.ToString())
      .Header("Access-Control-Expose-Headers", "Kestrune-Url")
      .Header("Vary", "Origin")
      .Header("Cache-Control", "no-store")
      .Header("Kestrune-Url", url_)
      .Send(in_.request.get(), paced ? paced.get() : body, length);
}

// Answers with a status and no body. The allow-origin header lets the frame's script read that
// status, where it would otherwise see a bare network error.
void FlashNetLoad::Refuse(guint status, const std::string& why) {
  if (std::exchange(done_, true)) return;
  LogEngine("WARNING", "Flash load refused (" + why + "): " + url_ + " for " + in_.frame.ToString());
  SchemeResponse(status, "text/plain")
      .Header("Access-Control-Allow-Origin", in_.frame.ToString())
      .Header("Vary", "Origin")
      .Header("Cache-Control", "no-store")
      .SendEmpty(in_.request.get());
}

// Takes ownership of |error| and frees it even when the load was already answered and nothing is
// reported.
void FlashNetLoad::Fail(GError* error) {
  if (!std::exchange(done_, true)) {
    LogEngine("WARNING", "Flash load failed (" + std::string(error->message) + "): " + url_);
    webkit_uri_scheme_request_finish_error(in_.request.get(), error);
  }
  g_error_free(error);
}

}  // namespace engine
