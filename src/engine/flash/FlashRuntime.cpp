#include "engine/flash/FlashRuntime.h"

#include <glib.h>

#include "engine/flash/FlashFonts.h"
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

std::string SocketProxyList(const std::vector<FlashSocketProxy>& proxies) {
  std::string list = "[";
  for (const FlashSocketProxy& proxy : proxies) {
    if (list.size() > 1) list += ",";
    list += "{\"host\":" + JsonString(proxy.host) + ",\"port\":" + std::to_string(proxy.port) +
            ",\"proxyUrl\":" + JsonString(proxy.url) + "}";
  }
  return list + "]";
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

void FlashRuntime::Register(WebKitWebContext* context) const {
  FlashScheme::Register(context, folder_);
}

// The emulator behaves as the plug-in did for the player: it plays at once
// with sound, shows none of its own overlays, splash or warnings, and follows
// each element's own parameters (FlashVars, allowScriptAccess, allowFullScreen,
// scale). Movie links go through the page's navigation. WebGL: the canvas
// renderer reaches the first frame sooner, but it draws device text (glyphs
// the browser renders) white whatever the text's colour.
std::string FlashRuntime::ConfigScript(const std::vector<FlashSocketProxy>& proxies) {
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
         FlashFonts::ConfigEntries() + FlashNetScheme::ConfigEntries() +
         "    socketProxy: " +
         SocketProxyList(proxies) +
         "\n"
         "  };\n"
         "})();\n";
}

std::string FlashRuntime::LoaderScript() {
  return FlashLoader::Script(JsonString(std::string(FlashScheme::kBaseAddress) + kLoaderFile));
}

GObjectPtr<WebKitUserContentManager> FlashRuntime::MakeContentManager(
    const std::vector<FlashSocketProxy>& proxies) const {
  auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  // One script: configuration first, then the small loader, so that the
  // emulator finds its configuration whenever the loader starts it.
  std::string source = ConfigScript(proxies) + FlashKeyboard::Script() + LoaderScript();
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager.get(), script);
  webkit_user_script_unref(script);
  return manager;
}

}  // namespace engine
