#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/flash/FlashRenderer.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {

// A movie's raw socket to |host|:|port| goes through the WebSocket at |url|.
struct FlashSocketProxy {
  std::string host;
  int port = 0;
  std::string url;
};

// Game servers not compiled in: a movie's socket to a host and port its page
// names to it, or to the page's own host within |ports|, goes to the
// WebSocket at |base| + "PORT/HOST/MOVIE-HOST", where the relay checks the
// server's socket policy. Empty |base|: none.
struct FlashSocketTargets {
  std::string base;
  std::vector<std::pair<int, int>> ports;  // inclusive ranges
};

// The engine's Flash support. The Flash plug-in is gone, so Flash content is
// played by a bundled emulator (Ruffle's self-hosted build) that lies where
// the plug-in path switch points. Every frame of every browser gets the
// emulator's configuration and a small loader before its own scripts run;
// the loader brings in the emulator when Flash content appears, and the
// emulator fetches the rest of itself, all through FlashScheme. UI thread
// only.
class FlashRuntime {
 public:
  // The file every runtime folder must hold: the emulator's own loader.
  static constexpr const char* kLoaderFile = "ruffle.js";

  // The runtime in |folder|. Null, with the reason in |why|, when the
  // folder does not hold one.
  static std::unique_ptr<FlashRuntime> Load(const std::string& folder, std::string* why);

  // Tunes the script engine of the web processes started from now on for
  // the emulator's WebAssembly. A setting the player made stays. Changes the
  // environment: only while the process has no other thread (see
  // WebProcessEnvironment).
  static void TuneWebAssembly();

  // Serves the folder to the pages of |context|.
  void Register(WebKitWebContext* context) const;
  // A user content manager holding the emulator for every frame. Frames of
  // |platform_origins| (the platform's sites) also get the emulator's own
  // network (FlashNetScheme) and |proxies|; no other frame learns the
  // relay's addresses. Movies are drawn by |renderer|. Views share it.
  GObjectPtr<WebKitUserContentManager> MakeContentManager(const std::vector<FlashSocketProxy>& proxies,
                                                          const std::vector<std::string>& platform_origins,
                                                          const FlashSocketTargets& targets = {},
                                                          FlashRenderer renderer = {}) const;

  // The script that configures the emulator, run in each frame before the
  // loader. Public for tests.
  static std::string ConfigScript(FlashRenderer renderer = {});
  // The script that gives the emulator |proxies|, run after ConfigScript in
  // the frames of |origins| only. Public for tests.
  static std::string SocketScript(const std::vector<FlashSocketProxy>& proxies,
                                  const std::vector<std::string>& origins, const FlashSocketTargets& targets = {});
  // What WebKit's allow list needs to reach the frames of |origins|:
  // "scheme://host/*" (its patterns have no port; SocketScript checks it).
  static std::vector<std::string> UrlPatterns(const std::vector<std::string>& origins);
  // The loader every frame runs after the configuration. Public for tests.
  static std::string LoaderScript();

  const std::string& folder() const { return folder_; }

 private:
  explicit FlashRuntime(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
};

}  // namespace engine
