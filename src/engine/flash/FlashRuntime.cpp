#include "engine/flash/FlashRuntime.h"

#include <glib.h>

#include <algorithm>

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
  std::string loader_path = folder + "/" + kLoaderFile;
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(loader_path.c_str(), &contents, &length, &error)) {
    *why = "the Flash folder " + folder + " holds no runtime (" + (error ? error->message : loader_path) + ")";
    g_clear_error(&error);
    return nullptr;
  }
  std::string loader(contents, length);
  g_free(contents);
  return std::unique_ptr<FlashRuntime>(new FlashRuntime(folder, std::move(loader)));
}

void FlashRuntime::Register(WebKitWebContext* context) const {
  FlashScheme::Register(context, folder_);
}

// The emulator behaves as the plug-in did for the player: it plays at once
// with sound, shows none of its own overlays, splash or warnings, and follows
// each element's own parameters (FlashVars, allowScriptAccess, allowFullScreen,
// scale). Movie links go through the page's navigation. The canvas renderer
// reaches the first frame soonest and takes the least memory here.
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
         "    preferredRenderer: \"canvas\",\n"
         "    logLevel: \"error\",\n"
         "    socketProxy: []\n"
         "  };\n"
         "})();\n";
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
    const std::vector<FlashSocketProxy>& proxies, const std::vector<std::string>& socket_origins) const {
  auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  // Frames run them in this order: the configuration, the sockets where
  // allowed, then the loader, which finds its configuration when it starts.
  AddScript(manager.get(), ConfigScript(), {});
  if (!proxies.empty() && !socket_origins.empty())
    AddScript(manager.get(), SocketScript(proxies, socket_origins), UrlPatterns(socket_origins));
  AddScript(manager.get(), loader_, {});
  return manager;
}

}  // namespace engine
