#include "engine/webkit/WebViewBrowser.h"

#include <gtk/gtk.h>

#include "engine/webkit/EngineContext.h"
#include "engine/EngineLog.h"
#include "engine/webkit/SpareView.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/CefTask.h"
#include "engine/webkit/WebViewEvents.h"

namespace engine {
namespace {

constexpr int kDefaultWindowWidth = 900;
constexpr int kDefaultWindowHeight = 700;

// Each view has settings of its own, so that one browser's developer tools
// or other per-browser settings never reach another.
WebKitSettings* NewSettings(const ViewOptions& options, const CefBrowserSettings& settings) {
  WebKitSettings* web_settings = webkit_settings_new();
  // Every window.open reaches the popup handler, which decides; WebKit's
  // own popup blocking would hide those without a user gesture.
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, TRUE);
  // Game sound starts with the page, as it did with the Flash plug-in.
  webkit_settings_set_media_playback_requires_user_gesture(web_settings, FALSE);
  webkit_settings_set_enable_fullscreen(web_settings, TRUE);
  if (options.webgl >= 0) webkit_settings_set_enable_webgl(web_settings, options.webgl == 1);
  if (!options.composite)
    webkit_settings_set_hardware_acceleration_policy(web_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  options.flash_renderer.Prepare(web_settings);
  if (settings.webgl) webkit_settings_set_enable_webgl(web_settings, settings.webgl == 1);
  if (settings.javascript) webkit_settings_set_enable_javascript(web_settings, settings.javascript == 1);
  return web_settings;
}

}  // namespace

WebKitWebView* WebViewBrowser::NewView(const CefBrowserSettings& settings, const std::string& first_url) {
  EngineContext* engine = EngineContext::Get();
  const ViewOptions& options = engine->view_options();
  WebKitWebView* related = engine->ViewToShareWith(SiteOf(first_url));
  GObjectPtr<WebKitSettings> web_settings = GObjectPtr<WebKitSettings>::Adopt(NewSettings(options, settings));
  // A related view brings its web context (and shares its web process).
  GtkWidget* widget = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, related ? "related-view" : "web-context",
      related ? static_cast<gpointer>(related) : static_cast<gpointer>(engine->web_context()), "settings",
      web_settings.get(), "website-policies", engine->website_policies(),
      engine->content_manager() ? "user-content-manager" : nullptr, engine->content_manager(), nullptr));
  // The view draws at its window's scale: devicePixelRatio is the desktop's
  // scale and a CSS pixel is a window pixel, as in the skin around it.
  return WEBKIT_WEB_VIEW(widget);
}

CefRefPtr<WebViewBrowser> WebViewBrowser::Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                                 const CefBrowserSettings& settings, const std::string& first_url) {
  EngineContext* engine = EngineContext::Get();
  std::unique_ptr<SpareView> spare = engine->TakeSpareView(first_url);
  GObjectPtr<WebKitWebView> view;
  if (spare) {
    view = spare->Take();
    // The spare was made with the default settings; these are the ones a
    // fresh view would have got.
    webkit_web_view_set_settings(
        view.get(), GObjectPtr<WebKitSettings>::Adopt(NewSettings(engine->view_options(), settings)).get());
  } else {
    view = GObjectPtr<WebKitWebView>::Retain(NewView(settings, first_url));
  }
  CefRefPtr<WebViewBrowser> browser = new WebViewBrowser(GTK_WIDGET(view.get()), client);
  browser->fullscreen_ = std::make_unique<ViewFullscreen>(browser->view_.get());
  browser->process_ = std::make_unique<WebProcessWatch>(browser->view_.get(), browser->id_);
  browser->PlaceView(window_info);
  browser->ConnectSignals();
  browser->ReportCreated();
  if (spare) {
    // The spare goes on holding until the client has heard OnAfterCreated,
    // so that the render half's news reaches the browser in the order it
    // was sent, and after its creation like any other.
    browser->spare_ = std::move(spare);
    CefPostTask(TID_UI, CefClosure([browser] { browser->HearSpareMessages(); }));
  }
  return browser;
}

void WebViewBrowser::HearSpareMessages() {
  std::unique_ptr<SpareView> spare = std::move(spare_);
  if (!spare || !view_) return;
  spare->HandOver([this](WebKitUserMessage* message) { WebViewEvents::HearUserMessage(*this, message); });
}

CefRefPtr<WebViewBrowser> WebViewBrowser::Adopt(GtkWidget* adopted, GtkWidget* window,
                                                CefRefPtr<CefClient> client) {
  CefRefPtr<WebViewBrowser> browser = new WebViewBrowser(adopted, client);
  browser->own_window_ = window;
  browser->ReportCreated();
  return browser;
}

WebViewBrowser::WebViewBrowser(GtkWidget* widget, CefRefPtr<CefClient> client)
    : widget_(widget), client_(client), main_frame_(new BrowserFrame(this, -1, true)) {
  // Not in the initialiser list: the reference count is the last member, so
  // a reference taken there would be wiped when the count is initialised,
  // and the browser would be deleted one release too early.
  self_ = this;
  static int next_adopted_id = 1 << 24;
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    view_ = GObjectPtr<WebKitWebView>::Retain(WEBKIT_WEB_VIEW(widget));
    id_ = static_cast<int>(webkit_web_view_get_page_id(view_.get()));
  } else {
    // The developer tools' view is not a page of ours (WebKit owns it); it
    // gets an identifier outside WebKit's page numbers.
    id_ = next_adopted_id++;
  }
  Connect("destroy", G_CALLBACK(&WebViewBrowser::OnViewDestroyed));
  EngineContext::Get()->AddBrowser(this);
}

WebViewBrowser::~WebViewBrowser() {
  Disconnect();
  main_frame_->Detach();
  for (auto& [id, frame] : frames_) frame->Detach();
}

void WebViewBrowser::Connect(const char* signal, GCallback callback) {
  handlers_.push_back(g_signal_connect(widget_, signal, callback, this));
}

void WebViewBrowser::ConnectSignals() {
  WebViewEvents::Connect(*this, [this](const char* signal, GCallback callback) { Connect(signal, callback); });
}

void WebViewBrowser::Disconnect() {
  if (widget_)
    for (gulong id : handlers_) g_signal_handler_disconnect(widget_, id);
  // The inspector kept from ShowDevTools: asking the view for it creates
  // one, which crashes on a view that is being destroyed.
  if (inspector_)
    for (gulong id : inspector_handlers_) g_signal_handler_disconnect(inspector_.get(), id);
  handlers_.clear();
  inspector_handlers_.clear();
}

void WebViewBrowser::PlaceView(const CefWindowInfo& info) {
  GtkWidget* widget = GTK_WIDGET(view_.get());
  auto* parent = static_cast<GtkWidget*>(info.parent_window);
  if (!parent || !GTK_IS_CONTAINER(parent)) {
    // Without a host the view gets a top-level window of its own.
    own_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(own_window_), info.window_name.ToString().c_str());
    gtk_window_set_default_size(GTK_WINDOW(own_window_), info.width > 0 ? info.width : kDefaultWindowWidth,
                                info.height > 0 ? info.height : kDefaultWindowHeight);
    gtk_container_add(GTK_CONTAINER(own_window_), widget);
    gtk_widget_show_all(own_window_);
    return;
  }
  if (GTK_IS_FIXED(parent))
    gtk_fixed_put(GTK_FIXED(parent), widget, info.x, info.y);
  else if (GTK_IS_LAYOUT(parent))
    gtk_layout_put(GTK_LAYOUT(parent), widget, info.x, info.y);
  else if (GTK_IS_OVERLAY(parent))
    gtk_overlay_add_overlay(GTK_OVERLAY(parent), widget);
  else
    gtk_container_add(GTK_CONTAINER(parent), widget);
  SetBounds(info.x, info.y, info.width, info.height);
  gtk_widget_show(widget);
}

void WebViewBrowser::SetBounds(int x, int y, int width, int height) {
  if (!view_ || own_window_ || !fullscreen_) return;
  fullscreen_->SetHostBounds(GdkRectangle{x, y, width, height});
}

void WebViewBrowser::ReportCreated() {
  CefRefPtr<WebViewBrowser> self(this);
  CefPostTask(TID_UI, CefClosure([self] {
    if (!self->client_) return;
    if (CefRefPtr<CefLifeSpanHandler> handler = self->client_->GetLifeSpanHandler()) handler->OnAfterCreated(self);
  }));
}

void WebViewBrowser::OnViewDestroyed(GtkWidget*, gpointer data) {
  auto* browser = static_cast<WebViewBrowser*>(data);
  // Hold ourselves until the end of this function and the posted close.
  CefRefPtr<WebViewBrowser> self = std::move(browser->self_);
  browser->Disconnect();
  if (browser->devtools_) browser->CloseDevTools();
  if (EngineContext* engine = EngineContext::Get())
    engine->closed_views().Keep(G_OBJECT(browser->widget_), browser->web_process_id());
  browser->fullscreen_.reset();
  browser->process_.reset();
  browser->spare_.reset();
  browser->view_.reset();
  browser->widget_ = nullptr;
  browser->own_window_ = nullptr;
  if (EngineContext* engine = EngineContext::Get()) engine->RemoveBrowser(browser);
  if (!browser->notify_close_) return;
  // Posted, so that it always follows the posted OnAfterCreated.
  CefPostTask(TID_UI, CefClosure([self] {
    if (!self->client_) return;
    if (CefRefPtr<CefLifeSpanHandler> handler = self->client_->GetLifeSpanHandler()) handler->OnBeforeClose(self);
  }));
}

void WebViewBrowser::CloseBrowser(bool force_close) {
  if (!widget_) return;
  if (!force_close && view_) {
    // The page's before-unload handler may keep it open; "close" follows
    // when it does not.
    webkit_web_view_try_close(view_.get());
    return;
  }
  gtk_widget_destroy(own_window_ ? own_window_ : widget_);
}

void WebViewBrowser::CloseSilently() {
  notify_close_ = false;
  CloseBrowser(true);
}

CefRefPtr<CefBrowserHost> WebViewBrowser::GetHost() {
  return this;
}

bool WebViewBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == id_;
}

CefRefPtr<CefFrame> WebViewBrowser::GetFrame(int64_t identifier) {
  if (main_frame_->GetIdentifier() == identifier) return main_frame_;
  auto found = frames_.find(identifier);
  return found == frames_.end() ? nullptr : found->second;
}

std::vector<int64_t> WebViewBrowser::GetFrameIdentifiers() {
  std::vector<int64_t> ids{main_frame_->GetIdentifier()};
  for (const auto& entry : frames_) ids.push_back(entry.first);
  return ids;
}

void WebViewBrowser::ForgetFrames() {
  main_frame_->Detach();
  for (auto& [id, frame] : frames_) frame->Detach();
  frames_.clear();
  main_frame_ = new BrowserFrame(this, -1, true);
  main_frame_->SetURL(address());
}

void WebViewBrowser::ForgetFrame(int64_t identifier) {
  auto found = frames_.find(identifier);
  if (found == frames_.end()) return;
  found->second->Detach();
  frames_.erase(found);
}

BrowserFrame* WebViewBrowser::FrameFor(const FrameRef& ref) {
  if (ref.is_main) {
    // Late news from a web process that no longer has the page.
    if (retired_main_frames_.count(ref.id)) return nullptr;
    // A main frame of another identifier: another web process took the page.
    int64_t known = main_frame_->GetIdentifier();
    if (known >= 0 && ref.id >= 0 && ref.id != known) {
      retired_main_frames_.insert(known);
      ForgetFrames();
    }
    if (ref.id >= 0) main_frame_->SetIdentifier(ref.id);
    return main_frame_.get();
  }
  CefRefPtr<BrowserFrame>& frame = frames_[ref.id];
  if (!frame) frame = new BrowserFrame(this, ref.id, false);
  if (!ref.url.empty()) frame->SetURL(ref.url);
  return frame.get();
}

void WebViewBrowser::OnPageProcess(int pid) {
  if (process_) process_->Started(pid);
}

void WebViewBrowser::OnMainFrameCommitted() {
  const char* uri = webkit_web_view_get_uri(view_.get());
  load_state_.Committed(uri ? uri : "");
  if (process_) process_->Committed(address());
  main_frame_->SetURL(uri ? uri : "");
}

bool WebViewBrowser::OnLoadFinished() {
  if (!load_state_.Finished()) return false;
  // A page is in front of the player: from now on the engine may prepare
  // for the next browser.
  if (EngineContext* engine = EngineContext::Get()) engine->PageShown();
  return true;
}

void WebViewBrowser::OnAddressChanged(const std::string& uri) {
  load_state_.AddressChanged(uri, IsLoading());
  main_frame_->SetURL(uri);
}

void WebViewBrowser::OnProcessTerminated(WebKitWebProcessTerminationReason reason) {
  cef_termination_status_t status = process_ ? process_->Ended(reason, address()) : TS_PROCESS_CRASHED;
  // The process's frames are gone with it; the new main frame keeps the
  // last committed address until the next page commits.
  ForgetFrames();
  CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
  if (!handler) return;
  CefRefPtr<WebViewBrowser> keep(this);
  handler->OnRenderProcessTerminated(keep, status);
}

bool WebViewBrowser::CanGoBack() {
  return view_ && webkit_web_view_can_go_back(view_.get());
}

void WebViewBrowser::GoBack() {
  if (CanGoBack()) webkit_web_view_go_back(view_.get());
}

bool WebViewBrowser::CanGoForward() {
  return view_ && webkit_web_view_can_go_forward(view_.get());
}

void WebViewBrowser::GoForward() {
  if (CanGoForward()) webkit_web_view_go_forward(view_.get());
}

bool WebViewBrowser::IsLoading() {
  return view_ && webkit_web_view_is_loading(view_.get());
}

void WebViewBrowser::Reload() {
  if (!view_) return;
  // After the web process ended WebKit may have forgotten the address; ours
  // is the last one committed.
  if (process_ && process_->ended() && !address().empty()) {
    LogEngine("INFO", "Browser " + std::to_string(id_) + " reloads " + address() + " after its web process ended");
    webkit_web_view_load_uri(view_.get(), address().c_str());
    return;
  }
  webkit_web_view_reload(view_.get());
}

void WebViewBrowser::ReloadIgnoreCache() {
  if (view_) webkit_web_view_reload_bypass_cache(view_.get());
}

void WebViewBrowser::StopLoad() {
  if (view_) webkit_web_view_stop_loading(view_.get());
}

void WebViewBrowser::LoadMainFrameURL(const CefString& url) {
  if (view_) webkit_web_view_load_uri(view_.get(), url.ToString().c_str());
}

void WebViewBrowser::SendToPage(BrowserFrame& frame, const CefProcessMessage& message) {
  if (!view_) return;
  FrameRef ref{frame.GetIdentifier(), frame.IsMain(), std::string()};
  WebKitUserMessage* user_message =
      webkit_user_message_new(message.GetName().ToString().c_str(), EncodeMessage(ref, message));
  webkit_web_view_send_message_to_page(view_.get(), user_message, nullptr, nullptr, nullptr);
}

void WebViewBrowser::WasHidden(bool hidden) {
  if (!view_ || own_window_) return;
  gtk_widget_set_visible(GTK_WIDGET(view_.get()), !hidden);
}

void WebViewBrowser::SetFocus(bool focus) {
  if (!view_) return;
  GtkWidget* widget = GTK_WIDGET(view_.get());
  if (focus) {
    gtk_widget_grab_focus(widget);
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (GTK_IS_WINDOW(toplevel) && gtk_widget_is_focus(widget)) gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
}

void WebViewBrowser::SetAudioMuted(bool mute) {
  if (view_) webkit_web_view_set_is_muted(view_.get(), mute);
}

bool WebViewBrowser::IsAudioMuted() {
  return view_ && webkit_web_view_get_is_muted(view_.get());
}

void WebViewBrowser::SetZoomFactor(double factor) {
  if (view_ && factor > 0) webkit_web_view_set_zoom_level(view_.get(), factor);
}

double WebViewBrowser::GetZoomFactor() {
  return view_ ? webkit_web_view_get_zoom_level(view_.get()) : 1.0;
}

void WebViewBrowser::OnDownloadStarted(WebKitDownload* download) {
  WebViewEvents::OnDownloadStarted(*this, download);
}

void WebViewBrowser::ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                  const CefBrowserSettings&, const CefPoint&) {
  if (!view_) return;
  if (HasDevTools()) {
    gtk_window_present(GTK_WINDOW(devtools_->own_window_));
    return;
  }
  devtools_client_ = client;
  devtools_window_ = window_info;
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_.get()), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
  if (!inspector_) {
    inspector_ = GObjectPtr<WebKitWebInspector>::Retain(inspector);
    inspector_handlers_.push_back(
        g_signal_connect(inspector, "open-window", G_CALLBACK(&WebViewBrowser::OnInspectorOpenWindow), this));
    inspector_handlers_.push_back(
        g_signal_connect(inspector, "closed", G_CALLBACK(&WebViewBrowser::OnInspectorClosed), this));
  }
  webkit_web_inspector_show(inspector);
}

gboolean WebViewBrowser::OnInspectorOpenWindow(WebKitWebInspector* inspector, gpointer self) {
  auto* browser = static_cast<WebViewBrowser*>(self);
  // Our own window instead of WebKit's, so the tools have the asked size and
  // count as a browser of the tools' client.
  const CefWindowInfo& info = browser->devtools_window_;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  std::string title = info.window_name.empty() ? "cef_devtools" : info.window_name.ToString();
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), info.width > 0 ? info.width : kDefaultWindowWidth,
                              info.height > 0 ? info.height : kDefaultWindowHeight);
  WebKitWebViewBase* tools = webkit_web_inspector_get_web_view(inspector);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(tools));
  gtk_widget_show_all(window);
  browser->devtools_ = Adopt(GTK_WIDGET(tools), window, browser->devtools_client_);
  return TRUE;
}

void WebViewBrowser::OnInspectorClosed(WebKitWebInspector*, gpointer self) {
  static_cast<WebViewBrowser*>(self)->OnDevToolsClosed();
}

void WebViewBrowser::OnDevToolsClosed() {
  if (CefRefPtr<WebViewBrowser> tools = std::move(devtools_)) tools->CloseBrowser(true);
  devtools_client_ = nullptr;
}

void WebViewBrowser::CloseDevTools() {
  if (!HasDevTools()) return;
  if (inspector_) webkit_web_inspector_close(inspector_.get());
  OnDevToolsClosed();
}

bool WebViewBrowser::HasDevTools() {
  return devtools_ && devtools_->widget_;
}

}  // namespace engine

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefDictionaryValue>, CefRefPtr<CefRequestContext>) {
  if (!engine::EngineContext::Get()) return false;
  if (!CefCurrentlyOn(TID_UI)) {
    CefWindowInfo info = window_info;
    CefBrowserSettings copy = settings;
    return CefPostTask(TID_UI, CefClosure([info, client, url, copy] {
      CreateBrowser(info, client, url, copy, nullptr, nullptr);
    }));
  }
  CefRefPtr<engine::WebViewBrowser> browser =
      engine::WebViewBrowser::Create(window_info, client, settings, url.ToString());
  if (!url.empty()) {
    // After OnAfterCreated, like every other event of the browser.
    CefPostTask(TID_UI, CefClosure([browser, url] { browser->LoadMainFrameURL(url); }));
  }
  return true;
}
