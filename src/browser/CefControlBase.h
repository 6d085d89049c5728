#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeFunctions.h"
#include "browser/BrowserHandler.h"
#include "browser/ReloadLimit.h"
#include "skin/controls/Control.h"

namespace dor_eved {

class CefJSBridge;

// A toolkit control holding one engine browser laid over its rectangle: the
// only way a window reaches the engine. Relays the browser's events to the
// window's subscribers (one slot per event), offers navigation, audio mute,
// developer tools and the native functions pages may call.
//
// When the browser's web process ends (a crash, a kill, too much memory, a
// hang), the control reloads the last committed address and raises the
// page-recovered event once it has loaded.
// After ReloadLimit's reloads in a row it stops and shows the client's own
// page "resources/pages/stopped.html" instead, whose reload
// button (a navigation to "stopped.html?reload") brings the address back.
//
// Threading: the operations, setters and toolkit hooks run on the application
// UI thread. The subscribers of before-browse, popup-link, context menu,
// downloads and file dialogs run on the engine's UI thread and must not touch
// toolkit objects; every other subscriber runs on the application UI thread.
class CefControlBase : public ui::Control, public HandlerDelegate {
 public:
  using BeforeContextMenuHandler = std::function<void(CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>)>;
  using ContextMenuCommandHandler = std::function<bool(CefRefPtr<CefContextMenuParams>, int command_id, int event_flags)>;
  using TitleChangeHandler = std::function<void(const std::u16string& title)>;
  using BeforeResourceLoadHandler = std::function<cef_return_value_t(CefRefPtr<CefRequest>, bool is_navigation)>;
  using UrlChangeHandler = std::function<void(const std::u16string& url)>;
  using MainUrlChangeHandler = std::function<void(const CefString& old_url, const CefString& new_url)>;
  // |user_gesture|: the player asked for the window (a click), rather than
  // the page by itself.
  using PopupLinkHandler = std::function<bool(const std::u16string& url, bool user_gesture)>;
  using LoadingStateChangeHandler = std::function<void(bool is_loading, bool can_go_back, bool can_go_forward)>;
  using LoadStartHandler = std::function<void()>;
  using LoadEndHandler = std::function<void(int http_status_code)>;
  using LoadErrorHandler = std::function<void(int error_code, const CefString& error_text, const CefString& failed_url)>;
  using AfterCreatedHandler = std::function<void(CefRefPtr<CefBrowser>)>;
  using BeforeCloseHandler = std::function<void(CefRefPtr<CefBrowser>)>;
  using BeforeBrowseHandler =
      std::function<bool(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool is_redirect)>;
  using ProtocolExecutionHandler = std::function<void(CefRefPtr<CefBrowser>, const CefString& url, bool& allow)>;
  using BeforeDownloadHandler = std::function<void(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                                   const CefString& suggested_name,
                                                   CefRefPtr<CefBeforeDownloadCallback>)>;
  using DownloadUpdatedHandler =
      std::function<void(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, CefRefPtr<CefDownloadItemCallback>)>;
  using FileDialogHandler = std::function<bool(cef_file_dialog_mode_t mode, const CefString& title,
                                               const CefString& default_file_path,
                                               const std::vector<CefString>& accept_filters,
                                               int selected_accept_filter, CefRefPtr<CefFileDialogCallback>)>;
  using DevToolsVisibleHandler = std::function<void(bool visible)>;
  using PageRecoveredHandler = std::function<void()>;

  // The client's page shown instead of a page that keeps ending its web
  // process, under the toolkit's resource root.
  static constexpr char16_t kStoppedPage[] = u"pages/stopped.html";

  ~CefControlBase() override;

  std::u16string_view GetClassName() const override { return u"CefControl"; }

  // Loads |url| in the main frame; queued until the browser exists.
  void LoadUrl(const CefString& url);
  void GoBack();
  void GoForward();
  // Reloads the page; on the stopped page, loads the address it stands for.
  void Reload();
  // The same, past the cache: every resource is fetched again.
  void ReloadIgnoreCache();
  void SetAudioMuted(bool muted);
  // The page's zoom, 1 = 100 %; nothing happens before the browser exists.
  void SetZoomFactor(double factor);
  // Opens the developer-tools window (queued until the browser exists).
  virtual bool OpenDevTools() = 0;
  virtual void CloseDevTools();
  virtual bool IsDevToolsOpen() const { return devtools_open_; }
  // Makes |function| callable from this browser's pages (or every browser's
  // when |global|). False before the browser exists and when the name is
  // taken.
  bool RegisterNativeFunction(const std::u16string& name, NativeFunction function, bool global);
  // Calls the page function |name| registered in |frame| (the main frame when
  // null). |callback| gets the answer on the application UI thread if the
  // page function returns an object; otherwise it is dropped unrun once the
  // page has answered. False before the browser exists.
  bool CallPageFunction(const std::u16string& name, const std::string& json_params, PageResultCallback callback,
                        CefRefPtr<CefFrame> frame = nullptr);
  // The browser's own view, or null.
  CefWindowHandle GetBrowserWindow() const;
  CefRefPtr<CefBrowser> GetBrowser() const;

  void SetBeforeContextMenuHandler(BeforeContextMenuHandler h) { on_before_context_menu_ = std::move(h); }
  void SetContextMenuCommandHandler(ContextMenuCommandHandler h) { on_context_menu_command_ = std::move(h); }
  void SetTitleChangeHandler(TitleChangeHandler h) { on_title_change_ = std::move(h); }
  void SetBeforeResourceLoadHandler(BeforeResourceLoadHandler h) { on_before_resource_load_ = std::move(h); }
  void SetUrlChangeHandler(UrlChangeHandler h) { on_url_change_ = std::move(h); }
  void SetMainUrlChangeHandler(MainUrlChangeHandler h) { on_main_url_change_ = std::move(h); }
  void SetPopupLinkHandler(PopupLinkHandler h) { on_popup_link_ = std::move(h); }
  void SetLoadingStateChangeHandler(LoadingStateChangeHandler h) { on_loading_state_change_ = std::move(h); }
  void SetLoadStartHandler(LoadStartHandler h) { on_load_start_ = std::move(h); }
  void SetLoadEndHandler(LoadEndHandler h) { on_load_end_ = std::move(h); }
  void SetLoadErrorHandler(LoadErrorHandler h) { on_load_error_ = std::move(h); }
  void SetAfterCreatedHandler(AfterCreatedHandler h) { on_after_created_ = std::move(h); }
  void SetBeforeCloseHandler(BeforeCloseHandler h) { on_before_close_ = std::move(h); }
  void SetBeforeBrowseHandler(BeforeBrowseHandler h) { on_before_browse_ = std::move(h); }
  void SetProtocolExecutionHandler(ProtocolExecutionHandler h) { on_protocol_execution_ = std::move(h); }
  void SetBeforeDownloadHandler(BeforeDownloadHandler h) { on_before_download_ = std::move(h); }
  void SetDownloadUpdatedHandler(DownloadUpdatedHandler h) { on_download_updated_ = std::move(h); }
  void SetFileDialogHandler(FileDialogHandler h) { on_file_dialog_ = std::move(h); }
  void SetDevToolsVisibleHandler(DevToolsVisibleHandler h) { on_devtools_visible_ = std::move(h); }
  // The page is back after its web process ended (the reload has loaded).
  void SetPageRecoveredHandler(PageRecoveredHandler h) { on_page_recovered_ = std::move(h); }

  // HandlerDelegate methods:
  std::weak_ptr<base::WeakFlag> DelegateWeakFlag() const override { return GetWeakFlag(); }
  void OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const RectList&, const std::string*, int,
               int) override {}
  void OnPopupShow(CefRefPtr<CefBrowser>, bool) override {}
  void OnPopupSize(CefRefPtr<CefBrowser>, const CefRect&) override {}
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) override;
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                            bool can_go_forward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int error_code,
                   const CefString& error_text, const CefString& failed_url) override;
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                     bool user_gesture, const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  bool OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) override;
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefRequestCallback> callback) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;
  bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                    const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                    int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) override;
  bool OnNativeFunctionCall(const CefString& name, const CefString& params, int64_t page_call_id,
                            CefRefPtr<CefBrowser> browser) override;
  bool OnNativeCallbackReply(int64_t native_callback_id, const CefString& result) override;

  // For tests and diagnostics.
  BrowserHandler* browser_handler() const { return browser_handler_.get(); }
  const CefString& main_frame_url() const { return main_frame_url_; }
  const CefJSBridge* script_bridge() const { return js_bridge_.get(); }
  // The address the stopped page stands for; empty while it is not shown.
  const CefString& stopped_address() const { return stopped_address_; }

 protected:
  CefControlBase();

  // Creates the engine browser for the current host window.
  virtual void CreateBrowser() = 0;
  // Creates the handler and the bridge and starts the browser once the
  // control has a host window. Safe to call again.
  void InitBrowser();
  // The native window of the toolkit window hosting the control, or null.
  platform::WindowHandle HostWindow() const;
  void RaiseDevToolsVisible(bool visible);

  CefRefPtr<BrowserHandler> browser_handler_;
  std::shared_ptr<CefJSBridge> js_bridge_;
  bool devtools_open_ = false;

 private:
  void UpdateMainFrameUrl(const CefString& url);
  void ShowStoppedPage(CefRefPtr<CefBrowser> browser);
  // The player asked for the page the stopped page stands for.
  void LeaveStoppedPage();

  CefString main_frame_url_;
  std::string stopped_page_url_;  // its "file:" address, set with the browser
  ReloadLimit reload_limit_;
  bool recovering_ = false;  // a reload after the web process ended is loading
  CefString stopped_address_;

  BeforeContextMenuHandler on_before_context_menu_;
  ContextMenuCommandHandler on_context_menu_command_;
  TitleChangeHandler on_title_change_;
  BeforeResourceLoadHandler on_before_resource_load_;
  UrlChangeHandler on_url_change_;
  MainUrlChangeHandler on_main_url_change_;
  PopupLinkHandler on_popup_link_;
  LoadingStateChangeHandler on_loading_state_change_;
  LoadStartHandler on_load_start_;
  LoadEndHandler on_load_end_;
  LoadErrorHandler on_load_error_;
  AfterCreatedHandler on_after_created_;
  BeforeCloseHandler on_before_close_;
  BeforeBrowseHandler on_before_browse_;
  ProtocolExecutionHandler on_protocol_execution_;
  BeforeDownloadHandler on_before_download_;
  DownloadUpdatedHandler on_download_updated_;
  FileDialogHandler on_file_dialog_;
  DevToolsVisibleHandler on_devtools_visible_;
  PageRecoveredHandler on_page_recovered_;
};

}  // namespace dor_eved
