#include "engine/flash/FlashRuntime.h"

#include <glib.h>

#include <algorithm>

#include "engine/flash/FlashFonts.h"
#include "engine/flash/FlashInputMethod.h"
#include "engine/flash/FlashKeyboard.h"
#include "engine/flash/FlashLoader.h"
#include "engine/flash/FlashNetScheme.h"
#include "engine/flash/FlashScheme.h"

namespace engine {
namespace {

// A JSON string literal of |text| (UTF-8 passes through; control characters,
// quotes, backslashes and "<" are escaped).
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<') {
      char escaped[8];
      g_snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string StringList(const std::vector<std::string>& items) {
  std::string list = "[";
  for (const std::string& item : items) list += (list.size() > 1 ? "," : "") + JsonString(item);
  return list + "]";
}

std::string SocketProxyList(const std::vector<FlashSocketProxy>& proxies) {
  std::string list = "[";
  for (const FlashSocketProxy& proxy : proxies) {
    if (list.size() > 1) list += ",";
    list += "{\"host\":" + JsonString(proxy.host) + ",\"port\":" + std::to_string(proxy.port) +
            ",\"proxyUrl\":" + JsonString(proxy.url) + "}";
  }
  return list + "]";
}

// Runs |source| at document start in every frame, or only in frames whose
// address matches one of |allow|.
void AddScript(WebKitUserContentManager* manager, const std::string& source, const std::vector<std::string>& allow) {
  std::vector<const char*> patterns;
  for (const std::string& pattern : allow) patterns.push_back(pattern.c_str());
  patterns.push_back(nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.empty() ? nullptr : patterns.data(),
                             nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::unique_ptr<FlashRuntime> FlashRuntime::Load(const std::string& folder, std::string* why) {
  if (folder.empty()) {
    *why = "no Flash plug-in path was given";
    return nullptr;
  }
  // Frames read the emulator through the scheme when they need it; here
  // only its presence is checked.
  std::string loader_path = folder + "/" + kLoaderFile;
  if (!g_file_test(loader_path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    *why = "the Flash folder " + folder + " holds no runtime (no " + loader_path + ")";
    return nullptr;
  }
  return std::unique_ptr<FlashRuntime>(new FlashRuntime(folder));
}

// JavaScriptCore gives a WebAssembly function its optimizing compile after a
// count of 50,000 calls and loop turns. The emulator's start (building the
// player before the first frame) crosses that in many of its large
// functions, and their compiles then compete with the start, which runs in
// the quick tier meanwhile: the first frame came 1.5-2 s later. At ten times
// the count the start stays in the quick tier, and a busy movie's hot code
// still gets optimized within its first seconds (same frame rate; see
// docs/benchmarks.md). Web processes read JSC_* variables when they start.
void FlashRuntime::TuneWebAssembly() {
  g_setenv("JSC_thresholdForOMGOptimizeAfterWarmUp", "500000", FALSE);
}

void FlashRuntime::Register(WebKitWebContext* context) const {
  FlashScheme::Register(context, folder_);
}

// The emulator behaves as the plug-in did for the player: it plays at once
// with sound, shows none of its own overlays, splash or warnings, and follows
// each element's own parameters (FlashVars, allowScriptAccess, allowFullScreen,
// scale). Movie links go through the page's navigation. WebGL: the canvas
// renderer reaches the first frame sooner, but it draws device text (glyphs
// the browser renders) white whatever the text's colour.
std::string FlashRuntime::ConfigScript() {
  return std::string("(function () {\n"
                     "  var player = window.RufflePlayer = window.RufflePlayer || {};\n"
                     "  player.config = {\n"
                     "    publicPath: ") +
         JsonString(FlashScheme::kBaseAddress) +
         ",\n"
         "    polyfills: true,\n"
         "    autoplay: \"on\",\n"
         "    unmuteOverlay: \"hidden\",\n"
         "    splashScreen: false,\n"
         "    preloader: false,\n"
         "    warnOnUnsupportedContent: false,\n"
         "    showSwfDownload: false,\n"
         "    contextMenu: \"rightClickOnly\",\n"
         "    openUrlMode: \"allow\",\n"
         "    allowNetworking: \"all\",\n"
         "    preferredRenderer: \"webgl\",\n"
         "    logLevel: \"error\",\n" +
         FlashFonts::ConfigEntries() +
         "    socketProxy: []\n"
         "  };\n"
         "})();\n";
}

std::string FlashRuntime::LoaderScript() {
  return FlashLoader::Script(JsonString(std::string(FlashScheme::kBaseAddress) + kLoaderFile));
}

// The relay's addresses carry its secret: a frame of another site (an
// advertisement inside the game page) must not learn them. WebKit's allow
// list keeps the script from other hosts, the check here from other ports
// of the same host. It runs before any of the page's own scripts, so
// |location| is still the frame's own.
std::string FlashRuntime::SocketScript(const std::vector<FlashSocketProxy>& proxies,
                                       const std::vector<std::string>& origins) {
  return "(function () {\n"
         "  if (" + StringList(origins) + ".indexOf(location.origin) < 0) return;\n"
         "  var player = window.RufflePlayer = window.RufflePlayer || {};\n"
         "  var config = player.config = player.config || {};\n"
         "  config.socketProxy = " + SocketProxyList(proxies) + ";\n"
         "})();\n";
}

std::vector<std::string> FlashRuntime::UrlPatterns(const std::vector<std::string>& origins) {
  std::vector<std::string> patterns;
  for (const std::string& origin : origins) {
    size_t host = origin.find("://");
    if (host == std::string::npos) continue;
    host += 3;
    size_t port = origin.find(':', origin[host] == '[' ? origin.find(']', host) : host);
    std::string pattern = origin.substr(0, port) + "/*";
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
  }
  return patterns;
}

GObjectPtr<WebKitUserContentManager> FlashRuntime::MakeContentManager(
    const std::vector<FlashSocketProxy>& proxies, const std::vector<std::string>& platform_origins) const {
  auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  // Frames run them in this order: the configuration, the emulator's own
  // network and the sockets where allowed, then the small loader, so that the emulator finds its whole
  // configuration whenever the loader starts it.
  AddScript(manager.get(), ConfigScript() + FlashKeyboard::Script() + FlashInputMethod::Script(), {});
  if (!platform_origins.empty()) {
    std::string platform = FlashNetScheme::FetchScript(platform_origins);
    if (!proxies.empty()) platform += SocketScript(proxies, platform_origins);
    AddScript(manager.get(), platform, UrlPatterns(platform_origins));
  }
  AddScript(manager.get(), LoaderScript(), {});
  return manager;
}

}  // namespace engine
