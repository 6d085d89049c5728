#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/WeakCallback.h"
#include "engine/CefClient.h"
#include "platform/window/WindowTypes.h"

namespace dor_eved {

// The engine client of one browser control's browsers. Settles a few policies
// itself (no popup windows, no script dialogs, no console output, storage
// quota up to 20 MiB), keeps the browsers created with it and the current one,
// and relays every other event to its delegate: at once where the engine needs
// an answer, posted to the application UI thread (weakly bound to the
// delegate) for notifications.
//
// Threading: the engine calls every handler method on its UI thread. The
// browser list, the after-created queue and the browser count change only in
// tasks on the application UI thread; the current browser is also read on the
// engine's thread and is guarded by a lock. On this engine both UI threads are
// the GLib main thread and the engine posts to the application's UI loop, so
// its creation and close reports, already tasks of that loop, are handled at
// once; called from anywhere else they are posted there.
class BrowserHandler : public virtual base::SupportWeakCallback,
                       public CefClient,
                       public CefLifeSpanHandler,
                       public CefRenderHandler,
                       public CefContextMenuHandler,
                       public CefDisplayHandler,
                       public CefDragHandler,
                       public CefJSDialogHandler,
                       public CefKeyboardHandler,
                       public CefLoadHandler,
                       public CefRequestHandler,
                       public CefDownloadHandler,
                       public CefDialogHandler {
 public:
  // Largest storage quota granted without asking anybody.
  static constexpr int64_t kMaxQuotaBytes = 20 * 1024 * 1024;

  // What the browser control does with the handler's events. Posted calls
  // are bound weakly to the implementing object through its weak flag;
  // synchronous ones run on the engine's UI thread and must answer without
  // waiting for the application UI thread.
  class HandlerDelegate {
   public:
    virtual ~HandlerDelegate() = default;

    // The flag of the implementing object's weak-callback support (a toolkit
    // control already has one of its own).
    virtual std::weak_ptr<base::WeakFlag> DelegateWeakFlag() const = 0;

    // Posted.
    virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirty_rects,
                         const std::string* buffer, int width, int height) = 0;
    virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;
    virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) = 0;
    // Inside the after-created task, windowed rendering only.
    virtual void RefreshPosition() = 0;
    // Engine thread.
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) = 0;
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) = 0;
    // Posted.
    virtual void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) = 0;
    virtual void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) = 0;
    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                                      bool can_go_forward) = 0;
    virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
    virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) = 0;
    virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int error_code,
                             const CefString& error_text, const CefString& failed_url) = 0;
    // Engine thread. True: load |target_url| in the current browser.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                               const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                               bool user_gesture, const CefPopupFeatures& popup_features,
                               CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                               CefBrowserSettings& settings, bool* no_javascript_access) = 0;
    // Inside the after-created and before-close tasks.
    virtual bool OnAfterCreated(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
    // Engine thread. True cancels the navigation.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> request, bool is_redirect) = 0;
    // Never invoked by the handler.
    virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                     bool& allow_os_execution) = 0;
    virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                    CefRefPtr<CefRequest> request,
                                                    CefRefPtr<CefRequestCallback> callback) = 0;
    // Posted.
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) = 0;
    // Engine thread.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                  const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
    virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                   CefRefPtr<CefDownloadItemCallback> callback) = 0;
    virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                              const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                              int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) = 0;
    // Engine thread; bridge messages "CallCppFunction" and "ExecuteCppCallback".
    virtual bool OnNativeFunctionCall(const CefString& name, const CefString& params, int64_t page_call_id,
                                      CefRefPtr<CefBrowser> browser) = 0;
    virtual bool OnNativeCallbackReply(int64_t native_callback_id, const CefString& result) = 0;
  };

  BrowserHandler();
  ~BrowserHandler() override;

  // For the control; application UI thread unless said otherwise.
  void AttachHostWindow(platform::WindowHandle window) { host_window_ = window; }
  // Null detaches: later events are no longer relayed.
  void AttachDelegate(HandlerDelegate* delegate) { delegate_ = delegate; }
  platform::WindowHandle host_window() const { return host_window_; }
  HandlerDelegate* delegate() const { return delegate_; }
  // Any thread; moves itself to the engine's UI thread.
  void UpdateViewRect(const platform::Rect& rect);
  // Any thread.
  CefRefPtr<CefBrowser> CurrentBrowser() const;
  CefRefPtr<CefBrowserHost> CurrentBrowserHost() const;
  // Runs |closure| once at the next browser creation. The result cancels it
  // until then (and does nothing once the handler is gone).
  std::function<void()> QueueUntilCreated(std::function<void()> closure);
  // Force-closes every browser of the list, on the engine's UI thread.
  void CloseAllBrowser();

  bool focused_node_editable() const { return focused_node_editable_; }
  size_t browser_count() const { return browser_list_.size(); }

  // CefClient methods:
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefLifeSpanHandler methods:
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                     bool user_gesture, const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info, bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefRenderHandler methods (off-screen rendering only, except the cursor):
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int view_x, int view_y, int& screen_x, int& screen_y) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirty_rects,
               const void* buffer, int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                      const CefCursorInfo& custom_cursor_info) override;

  // CefContextMenuHandler methods:
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) override;

  // CefDisplayHandler methods:
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                        const CefString& source, int line) override;
  // Console messages are swallowed: the pages need not send them at all.
  bool WantsConsoleMessages() override { return false; }

  // CefDragHandler methods:
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                   cef_drag_operations_mask_t mask) override;

  // CefJSDialogHandler methods:
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                  const CefString& message_text, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;

  // CefLoadHandler methods:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                            bool can_go_forward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_transition_type_t transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int error_code,
                   const CefString& error_text, const CefString& failed_url) override;

  // CefRequestHandler methods:
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool user_gesture, bool is_redirect) override;
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64_t new_size,
                      CefRefPtr<CefRequestCallback> callback) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;

  // CefDownloadHandler methods:
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefDialogHandler methods:
  bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                    const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                    int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) override;

 private:
  // The after-created queue: closures identified by their own address, kept
  // in the order they were queued (two loads queued before creation must
  // start in that order), with a weak flag of its own so that cancel closures
  // outlive it harmlessly.
  struct AfterCreatedQueue : public base::SupportWeakCallback {
    std::vector<std::shared_ptr<std::function<void()>>> closures;
  };

  // Posts |call| (a call on the delegate) to the application UI thread,
  // bound weakly to the delegate.
  template <typename Call>
  void PostToDelegate(Call call);
  void SetCurrentBrowser(CefRefPtr<CefBrowser> browser);
  void LoadInCurrentBrowser(const CefString& url);
  void AfterCreatedTask(CefRefPtr<CefBrowser> browser);
  void BeforeCloseTask(CefRefPtr<CefBrowser> browser);

  mutable std::mutex current_browser_lock_;
  CefRefPtr<CefBrowser> current_browser_;
  std::vector<CefRefPtr<CefBrowser>> browser_list_;
  // Set by the control on the application UI thread, read on the engine's.
  std::atomic<platform::WindowHandle> host_window_{nullptr};
  std::atomic<HandlerDelegate*> delegate_{nullptr};
  platform::Rect view_rect_;
  std::string paint_buffer_;
  bool focused_node_editable_ = false;
  std::unique_ptr<AfterCreatedQueue> after_created_queue_;

  IMPLEMENT_REFCOUNTING(BrowserHandler);
};

// The engine-facing name the control and the windows use.
using HandlerDelegate = BrowserHandler::HandlerDelegate;

}  // namespace dor_eved
