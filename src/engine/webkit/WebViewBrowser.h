#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/webkit/BrowserFrame.h"
#include "engine/CefBrowser.h"
#include "engine/CefClient.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/webkit/PageLoadState.h"
#include "engine/webkit/ViewFullscreen.h"
#include "engine/webkit/WebProcessWatch.h"

namespace engine {

class DevToolsWindow;
class SpareView;

// A browser of the browser process over one WebKitWebView: the view, its
// frames as the render process reports them, and the client that hears its
// events. It keeps itself alive while its view exists; once the view is gone
// (closed, or its container destroyed) every operation does nothing. UI
// thread only.
class WebViewBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // Makes the view and puts it in place; the client hears OnAfterCreated
  // from the UI loop. |first_url| (may be empty) is the address the browser
  // will load first: under process-per-site it decides which web process the
  // view may share. |adopted| (the developer tools' view) is taken as it is
  // and only reported created and closed.
  static CefRefPtr<WebViewBrowser> Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                          const CefBrowserSettings& settings, const std::string& first_url);
  static CefRefPtr<WebViewBrowser> Adopt(GtkWidget* adopted, GtkWidget* window, CefRefPtr<CefClient> client);
  // A view as a new browser gets it: the engine's web context (or a related
  // view's, see Create), website policies and user content, and settings of
  // its own from |settings|. Floating; in no container.
  static WebKitWebView* NewView(const CefBrowserSettings& settings, const std::string& first_url);

  // CefBrowser methods:
  CefRefPtr<CefBrowserHost> GetHost() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  std::vector<int64_t> GetFrameIdentifiers() override;
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;

  // CefBrowserHost methods:
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  CefWindowHandle GetWindowHandle() override { return widget_; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  void SetBounds(int x, int y, int width, int height) override;
  void WasHidden(bool hidden) override;
  void WasResized() override {}
  void SetFocus(bool focus) override;
  void SetAudioMuted(bool mute) override;
  bool IsAudioMuted() override;
  void SetZoomFactor(double factor) override;
  double GetZoomFactor() override;
  void ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                    const CefBrowserSettings& settings, const CefPoint& inspect_element_at) override;
  void CloseDevTools() override;
  bool HasDevTools() override;

  // Engine-internal.
  WebKitWebView* view() const { return view_.get(); }
  // The main frame's last committed address (before the first commit, the
  // address being loaded). Kept when the web process ends.
  const std::string& address() const { return load_state_.address(); }
  // The process serving the page; 0 while none is known (none started yet,
  // or it ended).
  int web_process_id() const { return process_ ? process_->pid() : 0; }
  // Pings of the process watch still waiting for their answer (tests).
  int unanswered_pings() const { return process_ ? process_->unanswered_pings() : 0; }
  void LoadMainFrameURL(const CefString& url);
  void SendToPage(BrowserFrame& frame, const CefProcessMessage& message);
  // The page's web process is gone (it ended, or another one took the page
  // over): every frame object known so far becomes invalid, and the main
  // frame is a new object from now on. A message sent through an old frame,
  // a late answer for instance, goes nowhere.
  void ForgetFrames();
  // The render process reported that WebKit destroyed a sub-frame.
  void ForgetFrame(int64_t identifier);
  // The frame a message from the render process was sent by, made on first
  // sight; null for a message of a web process that no longer has the page.
  BrowserFrame* FrameFor(const FrameRef& ref);
  void OnDownloadStarted(WebKitDownload* download);
  // Destroys the view without telling the client (engine shut-down).
  void CloseSilently();
  // The developer tools' window has closed.
  void OnDevToolsClosed();

  // What the view's signals report (WebViewEvents):
  // a main-frame load started;
  void OnLoadStarted() { load_state_.Started(); }
  // the main frame committed its document;
  void OnMainFrameCommitted();
  // the load ended; true when it had committed (it has an end then);
  bool OnLoadFinished();
  // the view's address changed to |uri| (not empty);
  void OnAddressChanged(const std::string& uri);
  // the page's cursor is |cursor| now; true when that is a change;
  bool OnCursorChanged(int cursor) { return load_state_.CursorChanged(cursor); }
  // the render half announced the page's web process;
  void OnPageProcess(int pid);
  // the web process ended.
  void OnProcessTerminated(WebKitWebProcessTerminationReason reason);

 private:
  WebViewBrowser(GtkWidget* widget, CefRefPtr<CefClient> client);
  ~WebViewBrowser() override;

  void PlaceView(const CefWindowInfo& window_info);
  void Connect(const char* signal, GCallback callback);
  void ConnectSignals();
  void ReportCreated();
  // The messages the spare view held before this browser took it.
  void HearSpareMessages();
  static gboolean OnInspectorOpenWindow(WebKitWebInspector* inspector, gpointer self);
  static void OnInspectorClosed(WebKitWebInspector* inspector, gpointer self);
  static void OnViewDestroyed(GtkWidget* view, gpointer self);
  void Disconnect();

  GObjectPtr<WebKitWebView> view_;  // null for an adopted view
  std::unique_ptr<ViewFullscreen> fullscreen_;  // places the view; null for an adopted view
  std::unique_ptr<WebProcessWatch> process_;    // null for an adopted view
  std::unique_ptr<SpareView> spare_;  // the spare taken, until its messages are heard
  GtkWidget* widget_;               // the view's widget; null once destroyed
  GtkWidget* own_window_ = nullptr;  // the top-level window made for a view without parent
  CefRefPtr<CefClient> client_;
  CefRefPtr<WebViewBrowser> self_;  // alive while the view is
  int id_ = 0;
  CefRefPtr<BrowserFrame> main_frame_;
  std::map<int64_t, CefRefPtr<BrowserFrame>> frames_;  // sub-frames of the current web process
  std::set<int64_t> retired_main_frames_;              // main frames of earlier web processes
  std::vector<gulong> handlers_;
  bool notify_close_ = true;
  PageLoadState load_state_;
  // The developer tools: their browser, and what opening them needs.
  CefRefPtr<WebViewBrowser> devtools_;
  CefRefPtr<CefClient> devtools_client_;
  CefWindowInfo devtools_window_;
  GObjectPtr<WebKitWebInspector> inspector_;  // set once the tools were asked for
  std::vector<gulong> inspector_handlers_;

  IMPLEMENT_REFCOUNTING(WebViewBrowser);
};

}  // namespace engine
