#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/webkit/GObjectPtr.h"
#include "engine/WebOrigin.h"

namespace engine {

// The HTTP session of the Flash loads that the page's own fetch may not make
// (FlashNetLoad), as close to the pages' own network as WebKit lets an
// application come: WebKit's network process serves its pages only, so the
// loads the plug-in's rules allow beyond CORS need a session here. It takes
// the pages' cookies from the engine's cookie store and gives back what the
// answers set, keeps an HTTP cache of its own on disk in the account's data
// folder, follows the desktop's proxy settings as the pages do, and has a
// browser's connection limits. UI thread only.
class FlashNetSession {
 public:
  // |cache_folder| empty: no cache (an ephemeral engine keeps nothing).
  FlashNetSession(WebKitWebContext* context, const std::string& cache_folder);
  ~FlashNetSession();
  FlashNetSession(const FlashNetSession&) = delete;
  FlashNetSession& operator=(const FlashNetSession&) = delete;

  SoupSession* session() const { return session_.get(); }

  // The "Cookie" header a subresource request to |url| from a page of
  // |top| carries (SameSite as browsers apply it to subresources; HttpOnly
  // cookies included). Empty when there are none.
  void CookieHeader(const std::string& url, const WebOrigin& top, GCancellable* cancellable,
                    std::function<void(std::string)> done);
  // Stores the cookies |message|'s answer sets, as the engine would for a
  // subresource of |top|.
  void StoreCookies(SoupMessage* message, const WebOrigin& top);

  // Whether |a| and |b| are the same site (registrable domain) as cookies
  // see it; public for tests.
  static bool SameSite(const std::string& a, const std::string& b);

 private:
  static void OnAcceptPolicy(GObject* manager, GAsyncResult* result, gpointer self);
  // The cache's index is written a second after the last load ended, not
  // only at a clean end: a client killed at a logout keeps its cache.
  static void OnLoadEnded(SoupSession* session, SoupMessage* message, gpointer self);
  static gboolean OnSaveIndex(gpointer self);
  static void OnLoadQueued(SoupSession* session, SoupMessage* message, gpointer self);
  static void OnHeaders(SoupMessage* message, gpointer self);

  GObjectPtr<SoupSession> session_;
  GObjectPtr<SoupCache> cache_;
  WebKitCookieManager* cookies_;  // the web context's
  guint save_index_ = 0;          // the pending write of the cache's index
  // The engine's policy, as read at the start (shared with that read).
  std::shared_ptr<WebKitCookieAcceptPolicy> accept_ =
      std::make_shared<WebKitCookieAcceptPolicy>(WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
};

}  // namespace engine
