#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/webkit/ClosedViews.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/WebOrigin.h"
#include "engine/flash/FlashRuntime.h"
#include "engine/relay/SocketEndpoints.h"

namespace engine {

class SocketRelay;
class SpareView;
class WebViewBrowser;

// Which web process a new view gets.
enum class ProcessModel {
  kPerView,    // a process of its own (WebKit's default)
  kPerSite,    // "process-per-site": the process of a live view of the same site
  kSingle,     // "single-process": the process of the first live view
};

// How new views are set up, from the command-line switches WebKit has an
// equivalent for.
struct ViewOptions {
  int webgl = -1;            // -1 unset, 0 off, 1 on
  ProcessModel process_model = ProcessModel::kPerView;
  // Pages are composited on the GPU; without one they are painted directly
  // (see HasGpuRenderNode).
  bool composite = true;
  FlashRenderer flash_renderer;
};
ViewOptions ViewOptionsFromCommandLine(const CefCommandLine& command_line);

// The running engine of the browser process: the WebKit web context and the
// browsers alive in it. Exists between CefInitialize and CefShutdown; UI
// thread only.
class EngineContext {
 public:
  // Null when the engine is not running.
  static EngineContext* Get();
  // False, with the reason in |why| (English, for support), when the engine
  // cannot start.
  static bool Start(const CefSettings& settings, CefRefPtr<CefApp> app, CefRefPtr<CefCommandLine> command_line,
                    std::string* why);
  static void Stop();
  // The runtime folder |settings| name (see CefSettings::runtime_dir_path).
  static std::string RuntimeDirectory(const CefSettings& settings);

  WebKitWebContext* web_context() const { return context_.get(); }
  const ViewOptions& view_options() const { return options_; }
  CefRefPtr<CefApp> app() const { return app_; }
  const std::string& cache_path() const { return cache_path_; }
  // What every new view shares: the Flash emulator in every frame (null
  // without a Flash runtime) and the website policies (media may play
  // without a click, as the plug-in did).
  WebKitUserContentManager* content_manager() const { return content_manager_.get(); }
  WebKitWebsitePolicies* website_policies() const { return policies_.get(); }
  // Where pages' sockets to the game servers go; empty when no relay runs.
  const std::vector<SocketProxy>& socket_proxies() const { return socket_proxies_; }

  void AddBrowser(WebViewBrowser* browser);
  void RemoveBrowser(WebViewBrowser* browser);
  // A live view whose web process a new view about to show |site| (see
  // SiteOf; may be empty) shares under the process model, or null.
  WebKitWebView* ViewToShareWith(const std::string& site) const;
  WebViewBrowser* FindBrowser(WebKitWebView* view) const;

  // A browser's page has been shown (its main frame's load finished). The
  // first time, a spare view is prepared when the loop is idle, for the next
  // browser (see SpareView): once per run, so that a player who opens no
  // other window pays for one idle web process at most. (The engine starts
  // with a spare for its first browser too: that one is used at once.)
  void PageShown();
  // The spare view for a new browser about to show |first_url|, with the
  // messages its render half sent so far; null when there is none, its
  // process ended, or the new view has to share a live view's process. A
  // spare still to be made is made no more.
  std::unique_ptr<SpareView> TakeSpareView(const std::string& first_url);
  // The spare not taken yet (tests); null when there is none.
  const SpareView* spare_view() const { return spare_.get(); }
  // Where a closed browser's view waits until WebKit can no longer reach it.
  ClosedViews& closed_views() { return closed_views_; }

 private:
  EngineContext() = default;
  ~EngineContext();
  bool Create(const CefSettings& settings, const CefCommandLine& command_line, std::string* why);
  static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static void OnInitializeExtensions(WebKitWebContext* context, gpointer self);
  // A sandboxed web process's log line (see EngineLog::Forward).
  static gboolean OnLogLine(WebKitWebContext* context, WebKitUserMessage* message, gpointer);
  // False when the plug-in path switch names a folder without a runtime.
  // |platform_sites|: the platform's sites (CefSettings::game_socket_sites).
  bool SetUpFlash(const CefCommandLine& command_line, const std::string& runtime, const std::string& platform_sites,
                  std::string* why);
  // Web processes in WebKit's sandbox where the machine runs it; the module
  // folder |runtime| is readable inside.
  void EnableSandbox(const std::string& runtime);
  // Device-font names of Flash movies for the web processes (FlashFonts).
  void InstallFlashFonts();
  static gboolean OnPrepareSpare(gpointer self);
  void MakeSpare(const char* for_whom);

  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<FlashRuntime> flash_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GObjectPtr<WebKitWebsitePolicies> policies_;
  CefRefPtr<CefApp> app_;
  ViewOptions options_;
  std::string cache_path_;
  std::vector<std::string> argv_;
  std::vector<WebViewBrowser*> browsers_;  // not owned; each removes itself
  gulong download_handler_ = 0;
  gulong extensions_handler_ = 0;
  gulong log_handler_ = 0;
  std::unique_ptr<SocketRelay> socket_relay_;
  std::vector<SocketProxy> socket_proxies_;
  std::vector<std::pair<int, int>> socket_ports_;  // where servers not listed may be on the page's host
  std::unique_ptr<SpareView> spare_;
  guint spare_source_ = 0;
  bool spare_asked_ = false;
  ClosedViews closed_views_;
};

}  // namespace engine
