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
// docs/benchmarks.md). Its compiler threads are one a processor but one:
// on many processors starting them all makes the module's compile slower,
// and on two its one thread is too few; four came first on 2 to 15.
// Between collections JavaScriptCore lets its heap grow by up to three times
// its size; the emulator's drawing leaves garbage whose memory outside the
// heap (paths, sound nodes) it does not see, and the game's process sawed by
// 300 MB. At half its size the saw is gone for the same CPU.
// Web processes read JSC_* variables when they start.
void FlashRuntime::TuneWebAssembly() {
  g_setenv("JSC_thresholdForOMGOptimizeAfterWarmUp", "500000", FALSE);
  g_setenv("JSC_numberOfWasmCompilerThreads", "4", FALSE);
  g_setenv("JSC_heapGrowthMaxIncrease", "0.5", FALSE);
}

void FlashRuntime::Register(WebKitWebContext* context) const {
  FlashScheme::Register(context, folder_);
}

// The emulator behaves as the plug-in did for the player: it plays at once
// with sound, shows none of its own overlays, splash or warnings, and follows
// each element's own parameters (FlashVars, allowScriptAccess, allowFullScreen,
// scale). Movie links go through the page's navigation.
std::string FlashRuntime::ConfigScript(FlashRenderer renderer) {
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
         "    preferredRenderer: \"" +
         renderer.name() +
         "\",\n"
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
//
// The emulator matches a movie's socket to its list by exact host and port,
// and reads the list when it builds the movie's player. So the list is
// made then, from what the frame's movies are told: every value of their
// FlashVars, parameters and addresses' queries that is a host, an address,
// "host:port" or a port, a port going with every host named and with the
// page's and the movie's own host; and the page's host with each port of
// the build's ranges. An entry is only a way to ask: the relay connects
// once the server's policy grants it.
std::string FlashRuntime::SocketScript(const std::vector<FlashSocketProxy>& proxies,
                                       const std::vector<std::string>& origins, const FlashSocketTargets& targets) {
  std::string head = "(function () {\n"
                     "  if (" + StringList(origins) + ".indexOf(location.origin) < 0) return;\n"
                     "  var player = window.RufflePlayer = window.RufflePlayer || {};\n"
                     "  var config = player.config = player.config || {};\n"
                     "  var listed = " + SocketProxyList(proxies) + ";\n";
  if (targets.base.empty()) return head + "  config.socketProxy = listed;\n})();\n";
  std::string ranges = "[";
  for (const auto& [low, high] : targets.ports)
    ranges += (ranges.size() > 1 ? ",[" : "[") + std::to_string(low) + "," + std::to_string(high) + "]";
  ranges += "]";
  return head + "  var BASE = " + JsonString(targets.base) + ", RANGES = " + ranges + R"JS(, MOST = 2048;
  var HOST = /^(?:[A-Za-z0-9-]+\.)+[A-Za-z0-9-]+$|^localhost$/, PAIR = /^([A-Za-z0-9.-]+):(\d{1,5})$/, PORT = /^\d{1,5}$/;
  function valuesOf(movie) {
    var values = [], params = movie.querySelectorAll('param');
    function query(text) {
      text.replace(/^[?#]/, '').split('&').forEach(function (item) {
        var value = item.slice(item.indexOf('=') + 1);
        try { value = decodeURIComponent(value.replace(/\+/g, ' ')); } catch (e) {}
        values.push(value.trim());
      });
    }
    for (var i = 0; i < params.length; ++i) {
      var name = (params[i].getAttribute('name') || '').toLowerCase(), value = params[i].getAttribute('value') || '';
      if (name === 'flashvars') query(value); else values.push(value.trim());
    }
    for (var j = 0; j < movie.attributes.length; ++j) {
      var attribute = movie.attributes[j];
      if (attribute.name.toLowerCase() === 'flashvars') query(attribute.value);
    }
    return values;
  }
  function movieAddress(movie) {
    var param = movie.querySelector('param[name="movie" i], param[name="src" i]');
    var text = movie.getAttribute('data') || movie.getAttribute('src') || (param && param.getAttribute('value')) || '';
    try { return new URL(text, location.href); } catch (e) { return null; }
  }
  function found() {
    var entries = [], seen = {};
    listed.forEach(function (p) { seen[p.host + ' ' + p.port] = true; });
    function add(host, port, movieHost) {
      port = Number(port);
      if (!(port >= 1 && port <= 65535) || seen[host + ' ' + port] || entries.length >= MOST) return;
      seen[host + ' ' + port] = true;
      entries.push({host: host, port: port, proxyUrl: BASE + port + '/' + encodeURIComponent(host) + '/' +
                                                     encodeURIComponent(movieHost)});
    }
    var movies = document.querySelectorAll('object, embed, ruffle-object, ruffle-embed');
    var firstHost = location.hostname;
    for (var i = 0; i < movies.length; ++i) {
      var address = movieAddress(movies[i]);
      var movieHost = address && address.hostname ? address.hostname : location.hostname;
      if (i === 0) firstHost = movieHost;
      var values = valuesOf(movies[i]), hosts = [location.hostname, movieHost], ports = [];
      if (address) address.searchParams.forEach(function (value) { values.push(value.trim()); });
      values.forEach(function (value) {
        var pair = PAIR.exec(value);
        if (pair) add(pair[1], pair[2], movieHost);
        else if (PORT.test(value)) ports.push(value);
        else if (HOST.test(value) && hosts.indexOf(value) < 0) hosts.push(value);
      });
      hosts.forEach(function (host) { ports.forEach(function (port) { add(host, port, movieHost); }); });
    }
    RANGES.forEach(function (range) {
      for (var port = range[0]; port <= range[1]; ++port) add(location.hostname, port, firstHost);
    });
    return entries;
  }
  Object.defineProperty(config, 'socketProxy', {
    configurable: true, enumerable: true,
    get: function () { return listed.concat(found()); },
    set: function (value) { listed = value; },
  });
})();
)JS";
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
    const std::vector<FlashSocketProxy>& proxies, const std::vector<std::string>& platform_origins,
    const FlashSocketTargets& targets, FlashRenderer renderer) const {
  auto manager = GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  // Frames run them in this order: the configuration, the emulator's own
  // network and the sockets where allowed, then the small loader, so that
  // the emulator finds its whole configuration whenever the loader starts it.
  AddScript(manager.get(), ConfigScript(renderer) + FlashKeyboard::Script() + FlashInputMethod::Script(), {});
  if (!platform_origins.empty()) {
    std::string platform = FlashNetScheme::FetchScript(platform_origins);
    if (!proxies.empty() || !targets.base.empty()) platform += SocketScript(proxies, platform_origins, targets);
    AddScript(manager.get(), platform, UrlPatterns(platform_origins));
  }
  AddScript(manager.get(), LoaderScript(), {});
  return manager;
}

}  // namespace engine
