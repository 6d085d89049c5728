#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/GObjectPtr.h"
#include "engine/flash/CrossDomainPolicy.h"

namespace engine {

// The emulator's network loads, as the Flash plug-in made them. A page's
// fetch obeys CORS, which old resource hosts never heard of; the plug-in did
// not: it showed movies and images of any site and let a movie read another
// site's data where that site's /crossdomain.xml allowed the movie's site.
//
// The emulator's configuration rewrites each http(s) address it loads to
// kestrune-flash-net://SCHEME/HOST[:PORT]/PATH, which this class answers from
// the UI process through libsoup (redirects followed, http and https only):
//  - the requesting page's own site, movies (SWF) and images: always;
//  - other data: when the final site's /crossdomain.xml allows the page's
//    site (a POST is not even sent to a site that does not).
// The answer carries CORS for the requesting page alone; a movie comes with
// its generic device fonts renamed (SwfFontNames). UI thread only.
class FlashNetScheme {
 public:
  static constexpr const char* kScheme = "kestrune-flash-net";

  static void Register(WebKitWebContext* context);

  // The emulator's configuration entry that sends its loads here.
  static std::string ConfigEntries();

  // The http(s) address that |address| (of this scheme) stands for; nothing
  // for anything else. Public for tests.
  static std::optional<std::string> TargetOf(const std::string& address);

  // Whether |body| starts like something the plug-in showed without asking:
  // a movie or an image.
  static bool IsDisplayContent(GBytes* body);

  struct Shared;

 private:
  explicit FlashNetScheme(WebKitWebContext* context);
  static void OnRequest(WebKitURISchemeRequest* request, gpointer self);
  static void Destroy(gpointer self);

  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
