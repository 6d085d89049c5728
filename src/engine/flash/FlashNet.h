#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/flash/FlashNetSession.h"
#include "engine/flash/FlashPolicies.h"
#include "engine/flash/NetworkReach.h"

namespace engine {

// The sites of the movies each view's frames were served through the
// scheme (a movie of another site than the page's). A load may name its
// movies' sites as its security domain only among these: a page cannot
// name a site whose movie it never played. UI thread only.
class FlashMovieSites {
 public:
  FlashMovieSites() = default;
  ~FlashMovieSites();
  FlashMovieSites(const FlashMovieSites&) = delete;
  FlashMovieSites& operator=(const FlashMovieSites&) = delete;

  void Add(WebKitWebView* view, const std::string& origin);
  bool Has(WebKitWebView* view, const std::string& origin) const;

 private:
  static void OnViewGone(gpointer self, GObject* view);

  std::map<WebKitWebView*, std::set<std::string>> sites_;
};

// What the Flash loads of one engine share.
struct FlashNet {
  FlashNet(WebKitWebContext* context, const std::string& cache_folder, std::vector<std::string> platform_origins)
      : session(context, cache_folder),
        policies(std::make_shared<FlashPolicies>(session.session())),
        platform(std::move(platform_origins)) {}

  FlashNetSession session;
  std::shared_ptr<FlashPolicies> policies;
  std::vector<std::string> platform;  // the origins whose frames the loads serve
  FlashMovieSites movie_sites;
  NetworkReach reach;
};

}  // namespace engine
