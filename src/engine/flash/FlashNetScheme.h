#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/flash/FlashNet.h"
#include "engine/flash/FlashNetLoad.h"

namespace engine {

// The address scheme through which the emulator's own fetch (FlashNetFetch.js)
// makes the loads the page's fetch may not: another site's movies, images
// and, where its /crossdomain.xml allows the movies' sites, data, as the
// Flash plug-in did (FlashNetLoad). A load is asked for with a GET of
// kestrune-flash-net://load/?url=ADDRESS&movies=ORIGINS[&method=POST&
// type=TYPE&body=BASE64] and the movie's own headers; the answer names
// the address that finally answered in "Kestrune-Url". Only frames of the
// platform's own sites are served; everything else is refused, and no
// frame is ever navigated to the scheme. UI thread only.
class FlashNetScheme {
 public:
  static constexpr const char* kScheme = "kestrune-flash-net";
  static constexpr const char* kLoadAddress = "kestrune-flash-net://load/";

  // Serves the frames of |platform_origins| ("http://host[:port]") in
  // |context|; the cache lies in |cache_folder| (empty: none).
  static void Register(WebKitWebContext* context, const std::string& cache_folder,
                       std::vector<std::string> platform_origins);

  // The emulator's own fetch, to run at document start in the frames of
  // |platform_origins| before the emulator.
  static std::string FetchScript(const std::vector<std::string>& platform_origins);

  // The load |request| asks for, read from the scheme request's address and
  // headers; nothing (with the reason in |why|) for a request that is no
  // load of the emulator's. Public for tests.
  static std::optional<FlashLoadRequest> ReadLoad(WebKitURISchemeRequest* request, const FlashNet& net,
                                                  std::string* why);

 private:
  explicit FlashNetScheme(std::shared_ptr<FlashNet> net) : net_(std::move(net)) {}
  static void OnRequest(WebKitURISchemeRequest* request, gpointer self);
  static void Destroy(gpointer self);
  void Answer(WebKitURISchemeRequest* request);

  std::shared_ptr<FlashNet> net_;
};

}  // namespace engine
