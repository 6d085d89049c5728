#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace engine {

// The address scheme through which pages read the Flash runtime from the
// program folder: "kestrune-flash://runtime/<file>". Never the network.
// Registered secure (pages served over https may use it) and CORS-enabled
// (the emulator fetches its WebAssembly cross-origin). Answers GET only, for
// regular files inside the folder; everything else is refused.
class FlashScheme {
 public:
  static constexpr const char* kScheme = "kestrune-flash";
  static constexpr const char* kBaseAddress = "kestrune-flash://runtime/";

  // Serves |folder| to every page of |context|. UI thread.
  static void Register(WebKitWebContext* context, const std::string& folder);

 private:
  explicit FlashScheme(std::string folder) : folder_(std::move(folder)) {}
  static void OnRequest(WebKitURISchemeRequest* request, gpointer self);
  static void Destroy(gpointer self);
  void Answer(WebKitURISchemeRequest* request) const;

  std::string folder_;
};

}  // namespace engine
