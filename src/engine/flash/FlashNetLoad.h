#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/webkit/GObjectPtr.h"
#include "engine/WebOrigin.h"
#include "engine/flash/FlashNet.h"

namespace engine {

// A load of the emulator's as the page asked the scheme for it
// (FlashNetScheme reads it from the scheme request).
struct FlashLoadRequest {
  GObjectPtr<WebKitURISchemeRequest> request;
  WebOrigin frame;                  // the asking frame's origin
  WebOrigin top;                    // the view's page, for cookies
  std::vector<WebOrigin> movies;    // the security domain: the frame's movies' sites
  std::string method;               // GET or POST
  std::string url;                  // the address the movie named
  std::string body;                 // a POST's
  std::string content_type;         // a POST's
  std::vector<std::pair<std::string, std::string>> headers;  // the movie's own request headers
  std::string user_agent, accept_language;
};

// One load of the emulator's beyond the page's own site, as the plug-in made
// it: each hop of a redirect checked (mixed content, the player's own
// network, the policy before a POST or the movie's own headers go out) and
// sent with the page's cookies; the final answer given to the movie when
// its movies' site answered, when it is a movie or an image, or when that
// site's policy allows every one of them. Answers stream through; only a
// movie is read whole, for its fonts. Lives until its answer is given.
class FlashNetLoad : public std::enable_shared_from_this<FlashNetLoad> {
 public:
  static void Start(std::shared_ptr<FlashNet> net, FlashLoadRequest request);
  ~FlashNetLoad();

  // Whether |body| starts like what the plug-in showed without asking: a
  // movie or an image. Public for tests.
  static bool IsDisplayContent(std::string_view body);

 private:
  FlashNetLoad(std::shared_ptr<FlashNet> net, FlashLoadRequest request);
  void Hop();
  void CheckPolicy();
  void SendWithCookies();
  void Send(const std::string& cookies);
  static void OnSent(GObject* session, GAsyncResult* result, gpointer self);
  void OnAnswer(GInputStream* body);
  void Follow(const char* location);
  void Peek();
  static void OnPeeked(GObject* stream, GAsyncResult* result, gpointer self);
  void Decide();
  void Deliver();
  void Answer(GInputStream* body, gint64 length);
  void Refuse(guint status, const std::string& why);
  void Fail(GError* error);
  static void OnViewGone(gpointer self, GObject* view);

  // Whether every movie of the load is of |site|: its data is theirs.
  bool OwnSite(const WebOrigin& site) const;
  bool PolicyAllows(const CrossDomainPolicy& policy, const WebOrigin& site) const;
  std::string Referrer(const WebOrigin& target) const;
  std::string_view Head() const;  // the answer's first bytes, once peeked

  std::shared_ptr<FlashNet> net_;
  FlashLoadRequest in_;
  std::string url_;     // this hop's
  std::string method_;  // this hop's: a 303 makes a POST a GET
  WebOrigin target_;
  int hops_ = 0;
  bool done_ = false;
  std::vector<std::pair<std::string, std::string>> headers_;  // of the movie's, those allowed
  WebKitWebView* view_ = nullptr;  // weak
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<SoupMessage> message_;
  GObjectPtr<GBufferedInputStream> answer_;
};

}  // namespace engine
