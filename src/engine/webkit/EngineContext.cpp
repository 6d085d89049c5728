#include "engine/webkit/EngineContext.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/webkit/GpuDevice.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/webkit/PreferredLanguages.h"
#include "engine/webkit/SpareView.h"
#include "engine/webkit/WebProcessEnvironment.h"
#include "engine/webkit/WebProcessSandbox.h"
#include "engine/webkit/WebViewBrowser.h"
#include "engine/flash/FlashFiles.h"
#include "engine/flash/FlashNetScheme.h"
#include "engine/relay/SocketOrigins.h"
#include "engine/relay/SocketRelay.h"

namespace engine {
namespace {

EngineContext* g_context = nullptr;

std::string ProgramFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string exe(path, static_cast<size_t>(length));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// Pages (and the Flash emulator, which fails to start under the C locale)
// are offered the player's languages.
void SetPreferredLanguages(WebKitWebContext* context) {
  std::vector<std::string> tags = PreferredLanguagesOfProcess();
  std::vector<const gchar*> list;
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

std::string JoinPath(const std::string& folder, const char* leaf) {
  if (folder.empty() || folder.back() == '/') return folder + leaf;
  return folder + "/" + leaf;
}

// GTK and WebKit reach the desktop through the session bus, over GIO's
// shared connection, which by default ends the process with SIGTERM when
// the bus goes away. The client's life is its display's, not the bus's: a
// bus restarted or ended under a running game must not take the game down.
void OutliveTheSessionBus() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_object_unref(bus);
}

}  // namespace

ViewOptions ViewOptionsFromCommandLine(const CefCommandLine& command_line) {
  ViewOptions options;
  if (command_line.HasSwitch("enable-webgl")) options.webgl = command_line.GetSwitchValue("enable-webgl") != "0";
  if (command_line.HasSwitch("disable-webgl")) options.webgl = 0;
  if (command_line.HasSwitch("process-per-site")) options.process_model = ProcessModel::kPerSite;
  if (command_line.HasSwitch("single-process")) options.process_model = ProcessModel::kSingle;
  return options;
}

EngineContext* EngineContext::Get() {
  return g_context;
}

std::string EngineContext::RuntimeDirectory(const CefSettings& settings) {
  if (!settings.runtime_dir_path.empty()) return settings.runtime_dir_path.ToString();
  return ProgramFolder() + "cef";
}

bool EngineContext::Start(const CefSettings& settings, CefRefPtr<CefApp> app, CefRefPtr<CefCommandLine> command_line,
                          std::string* why) {
  if (g_context) {
    *why = "The engine is already running";
    return false;
  }
  auto* context = new EngineContext();
  context->app_ = app;
  if (!context->Create(settings, *command_line, why)) {
    delete context;
    return false;
  }
  g_context = context;
  // The first browser's web process starts now, while the program builds
  // the windows that will hold it: its page is then requested as soon as
  // the browser is made. (Under the single-process model it is the one
  // process every view then shares.)
  context->MakeSpare("the first browser");
  return true;
}

void EngineContext::Stop() {
  delete std::exchange(g_context, nullptr);
}

bool EngineContext::Create(const CefSettings& settings, const CefCommandLine& command_line, std::string* why) {
  OutliveTheSessionBus();
  options_ = ViewOptionsFromCommandLine(command_line);
  options_.composite = HasGpuRenderNode();
  argv_ = command_line.GetArgv();
  cache_path_ = settings.cache_path.ToString();
  // WebKit's sandbox binds the data folders into the web processes, which
  // then cannot start without them: a folder that cannot be made keeps the
  // data in memory, as nothing could be kept there anyway.
  if (!cache_path_.empty() && g_mkdir_with_parents(cache_path_.c_str(), 0700) != 0) {
    LogEngine("WARNING", "The data folder " + cache_path_ + " cannot be made: website data stays in memory");
    cache_path_.clear();
  }
  std::string cache_dir = cache_path_.empty() ? std::string() : JoinPath(cache_path_, "Cache");

  // Website data (local storage, IndexedDB, ...) and the HTTP cache under the
  // cache path; an empty path keeps everything in memory only.
  if (cache_path_.empty()) {
    data_manager_ = GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new_ephemeral());
  } else {
    data_manager_ = GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
        "base-data-directory", cache_path_.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  }
  context_ = GObjectPtr<WebKitWebContext>::Adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  WebKitWebContext* context = context_.get();

  // Cookies persist across runs so the player stays logged in.
  if (!cache_path_.empty()) {
    std::string cookies = JoinPath(cache_path_, "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  SetPreferredLanguages(context);
  policies_ = GObjectPtr<WebKitWebsitePolicies>::Adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  std::string runtime = RuntimeDirectory(settings);
  webkit_web_context_set_web_extensions_directory(context, runtime.c_str());
  EnableSandbox(runtime);
  extensions_handler_ = g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(&OnInitializeExtensions), this);
  log_handler_ = g_signal_connect(context, "user-message-received", G_CALLBACK(&OnLogLine), nullptr);
  download_handler_ = g_signal_connect(context, "download-started", G_CALLBACK(&OnDownloadStarted), this);
  InstallFlashFonts();
  // The relay first: every frame's Flash configuration maps its endpoints.
  SocketTargets targets;
  targets.enabled = true;
  if (settings.game_socket_policy_port > 0) targets.policy.master_port = settings.game_socket_policy_port;
  socket_relay_ = SocketRelay::StartForList(settings.game_socket_endpoints.ToString(),
                                            settings.game_socket_sites.ToString(), targets);
  socket_ports_ = ParsePortRanges(settings.game_socket_ports.ToString());
  if (socket_relay_) socket_proxies_ = socket_relay_->Proxies();
  if (!SetUpFlash(command_line, runtime, settings.game_socket_sites.ToString(), why)) return false;
  LogEngine("INFO", "Engine started; extension folder " + runtime + ", data folder " + cache_path_ +
                        (options_.composite ? "" : "; no GPU render node: pages are painted without compositing"));
  return true;
}

bool EngineContext::SetUpFlash(const CefCommandLine& command_line, const std::string& runtime,
                               const std::string& platform_sites, std::string* why) {
  std::string plugin = command_line.GetSwitchValue("ppapi-flash-path").ToString();
  if (plugin.empty()) {
    LogEngine("INFO", "No Flash plug-in path was given: Flash content will not play");
    return true;
  }
  // A client that asks for Flash is a Flash game's client: without the
  // runtime its games would not play, so it says so instead of running on.
  std::string reason;
  flash_ = FlashRuntime::Load(FlashFolderFromSwitch(runtime, plugin), &reason);
  if (!flash_) {
    *why = "The Flash runtime cannot be served: " + reason;
    return false;
  }
  std::string folder = flash_->folder();
  flash_->Register(context_.get());
  // Movies' loads serve the platform's frames only, as the sockets do.
  std::vector<std::string> platform = ParseSocketSites(platform_sites).origins;
  FlashNetScheme::Register(context_.get(), cache_path_.empty() ? std::string() : JoinPath(cache_path_, "FlashCache"),
                           platform);
  std::vector<FlashSocketProxy> proxies;
  for (const SocketProxy& proxy : socket_proxies_) proxies.push_back({proxy.host, proxy.port, proxy.url});
  FlashSocketTargets targets;
  if (socket_relay_) targets = {socket_relay_->TargetBase(), socket_ports_};
  options_.flash_renderer =
      FlashRenderer::Choose(options_.composite, command_line.GetSwitchValue("flash-renderer").ToString());
  content_manager_ = flash_->MakeContentManager(proxies, platform, targets, options_.flash_renderer);
  std::string version = command_line.GetSwitchValue("ppapi-flash-version").ToString();
  LogEngine("INFO", "Flash runtime from " + folder + (version.empty() ? "" : " (plug-in version " + version + ")") +
                        ", movies drawn with its " + options_.flash_renderer.name() + " renderer");
  return true;
}

// The web processes' sandbox, whatever the settings' no_sandbox says: that
// switch is the other engine's, whose sandbox this engine does not have.
void EngineContext::EnableSandbox(const std::string& runtime) {
  std::string why;
  if (!WebProcessSandbox::Available(&why)) {
    LogEngine("WARNING", "Web processes run without WebKit's sandbox: " + why);
    return;
  }
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  // The sandbox skips an extension folder outside the usual places unless
  // it is named here.
  webkit_web_context_add_path_to_sandbox(context_.get(), runtime.c_str(), TRUE);
}

void EngineContext::InstallFlashFonts() {
  // Written, and named in the environment, before any thread started.
  const std::string& folder = WebProcessEnvironment::FontFolder();
  if (folder.empty()) {
    LogEngine("WARNING", "Device fonts without the Windows names: " + WebProcessEnvironment::FontProblem());
    return;
  }
  if (webkit_web_context_get_sandbox_enabled(context_.get()))
    webkit_web_context_add_path_to_sandbox(context_.get(), folder.c_str(), TRUE);
}

EngineContext::~EngineContext() {
  // Pages' game sockets close first, while the engine is still whole.
  socket_relay_.reset();
  if (spare_source_) g_source_remove(spare_source_);
  spare_.reset();
  // Close what is still open; their notifications are no longer wanted.
  std::vector<WebViewBrowser*> open = browsers_;
  for (WebViewBrowser* browser : open) browser->CloseSilently();
  if (context_) {
    if (download_handler_) g_signal_handler_disconnect(context_.get(), download_handler_);
    if (extensions_handler_) g_signal_handler_disconnect(context_.get(), extensions_handler_);
    if (log_handler_) g_signal_handler_disconnect(context_.get(), log_handler_);
  }
  LogEngine("INFO", "Engine shut down");
}

void EngineContext::OnInitializeExtensions(WebKitWebContext* context, gpointer self) {
  auto* engine = static_cast<EngineContext*>(self);
  // The render side gets the log file and the browser's command line. A
  // sandboxed one cannot reach the file: it forwards its lines instead.
  const std::string log = webkit_web_context_get_sandbox_enabled(context) ? std::string() : EngineLog::Get().path();
  GVariantBuilder argv;
  g_variant_builder_init(&argv, G_VARIANT_TYPE("as"));
  for (const auto& arg : engine->argv_) g_variant_builder_add(&argv, "s", arg.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(sas)", log.c_str(), &argv));
}

gboolean EngineContext::OnLogLine(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!name || std::string(name) != kLogLine) return FALSE;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
    EngineLog::Get().WriteForwarded(g_variant_get_string(parameters, nullptr));
  return TRUE;
}

void EngineContext::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* engine = static_cast<EngineContext*>(self);
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (WebViewBrowser* browser = view ? engine->FindBrowser(view) : nullptr)
    browser->OnDownloadStarted(download);
}

void EngineContext::AddBrowser(WebViewBrowser* browser) {
  browsers_.push_back(browser);
}

void EngineContext::RemoveBrowser(WebViewBrowser* browser) {
  browsers_.erase(std::remove(browsers_.begin(), browsers_.end(), browser), browsers_.end());
}

WebKitWebView* EngineContext::ViewToShareWith(const std::string& site) const {
  for (WebViewBrowser* browser : browsers_) {
    WebKitWebView* view = browser->view();
    if (!view) continue;
    if (options_.process_model == ProcessModel::kSingle) return view;
    // A view whose process ended would hand on no process.
    if (options_.process_model == ProcessModel::kPerSite && !site.empty() && browser->web_process_id() != 0 &&
        SiteOf(browser->address()) == site)
      return view;
  }
  return nullptr;
}

WebViewBrowser* EngineContext::FindBrowser(WebKitWebView* view) const {
  for (WebViewBrowser* browser : browsers_)
    if (browser->view() == view) return browser;
  return nullptr;
}

void EngineContext::PageShown() {
  // Under the single-process model every view shares the first one's
  // process: there is nothing to start ahead.
  if (spare_asked_ || options_.process_model == ProcessModel::kSingle) return;
  spare_asked_ = true;
  // Below drawing and input: the shown page and its window go first.
  spare_source_ = g_idle_add_full(G_PRIORITY_LOW, &EngineContext::OnPrepareSpare, this, nullptr);
}

gboolean EngineContext::OnPrepareSpare(gpointer self) {
  auto* engine = static_cast<EngineContext*>(self);
  engine->spare_source_ = 0;
  engine->MakeSpare("the next browser");
  return G_SOURCE_REMOVE;
}

void EngineContext::MakeSpare(const char* for_whom) {
  gint64 start = g_get_monotonic_time();
  spare_ = std::make_unique<SpareView>(WebViewBrowser::NewView(CefBrowserSettings(), std::string()));
  LogEngine("INFO", std::string("A spare view starts its web process for ") + for_whom + " (" +
                        std::to_string((g_get_monotonic_time() - start) / 1000) + " ms on the UI thread)");
}

std::unique_ptr<SpareView> EngineContext::TakeSpareView(const std::string& first_url) {
  // Not made yet: the browser it was for is being made now, and a spare made
  // later would wait for nobody.
  if (spare_source_) g_source_remove(std::exchange(spare_source_, 0));
  // One whose process ended would start another: nothing is gained.
  if (spare_ && !spare_->usable()) spare_.reset();
  if (!spare_ || ViewToShareWith(SiteOf(first_url))) return nullptr;
  LogEngine("INFO", spare_->ready() ? "A new browser takes the spare view of web process " + std::to_string(spare_->pid())
                                    : "A new browser takes the spare view while its web process starts");
  return std::move(spare_);
}

}  // namespace engine
