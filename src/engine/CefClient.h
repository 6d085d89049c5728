#pragma once

#include <cstdint>
#include <vector>

#include "engine/CefBrowser.h"
#include "engine/CefContextMenu.h"
#include "engine/CefDialogCallbacks.h"
#include "engine/CefDownload.h"
#include "engine/CefFrame.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefRefPtr.h"
#include "engine/CefRequest.h"
#include "engine/CefTypes.h"

// The handler interfaces a client hands the engine. Every operation has the
// engine's default, so a handler overrides only what it needs. In the browser
// process all of them are called on the UI thread (the GTK main thread), from
// WebKit's signals of the browser's view.

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  // A page asked for a new window (a target=_blank link, window.open). No
  // popup view is ever made on this engine, whatever the answer; true
  // declares it cancelled, which is the only outcome here.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                             const CefString& target_frame_name,
                             cef_window_open_disposition_t target_disposition, bool user_gesture,
                             const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info, bool* no_javascript_access);
  // The browser exists; posted to the UI loop after CreateBrowser.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser);
  // A non-forced close was asked for; true keeps the engine from closing
  // the view itself (this engine then closes nothing).
  virtual bool DoClose(CefRefPtr<CefBrowser> browser);
  // The browser is closing; its view is gone. Posted to the UI loop, always
  // after OnAfterCreated.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser);
};

// Off-screen rendering. This engine renders windowed only: none of these is
// ever raised except OnCursorChange.
class CefRenderHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect);
  virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect);
  virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int view_x, int view_y, int& screen_x, int& screen_y);
  virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show);
  virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect);
  virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirty_rects,
                       const void* buffer, int width, int height);
  // The pointer moved onto something that wants another cursor: a link
  // (CT_HAND), editable text (CT_IBEAM) or anything else (CT_POINTER). The
  // view shows that cursor itself; |cursor| is the matching GdkCursor*.
  virtual void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                              const CefCursorInfo& custom_cursor_info);
};

class CefContextMenuHandler : public virtual CefBaseRefCounted {
 public:
  // Before a context menu shows. Clearing |model| shows no menu.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model);
  // Never raised on this engine: WebKit runs its menu items' actions itself.
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags);
};

class CefDisplayHandler : public virtual CefBaseRefCounted {
 public:
  // The main frame's address changed.
  virtual void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url);
  virtual void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title);
  // A page wrote to its console (reported by the render process). False lets
  // the engine write it to its log.
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                                const CefString& source, int line);
  // This engine's own: whether OnConsoleMessage wants to hear the console at
  // all. Asked once for each web process a browser's page runs in; when the
  // answer is false the page's console messages never leave that process.
  // A client without a display handler never hears them either.
  virtual bool WantsConsoleMessages() { return true; }
};

class CefDragHandler : public virtual CefBaseRefCounted {
 public:
  // Never raised on this engine.
  virtual bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                           cef_drag_operations_mask_t mask);
};

class CefJSDialogHandler : public virtual CefBaseRefCounted {
 public:
  // alert, confirm or prompt. Setting |suppress_message| answers it at once
  // without showing anything (confirm false, prompt null). Otherwise true
  // means the handler answers through |callback|; false shows WebKit's own
  // dialog.
  virtual bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                          const CefString& message_text, const CefString& default_prompt_text,
                          CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message);
};

// Keyboard events before the page sees them: never raised on this engine.
class CefKeyboardHandler : public virtual CefBaseRefCounted {};
// Find-in-page results: never raised on this engine.
class CefFindHandler : public virtual CefBaseRefCounted {};
// Focus moves between the view and the host: never raised on this engine.
class CefFocusHandler : public virtual CefBaseRefCounted {};

class CefLoadHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                                    bool can_go_forward);
  // A frame started loading a new document. Sub-frames are reported by the
  // render process once their document is committed.
  virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           cef_transition_type_t transition_type);
  // A frame finished loading; |http_status_code| is the response status (0
  // when the document did not come over HTTP or is unknown).
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code);
  // The main frame's load failed (cef_errorcode_t in |error_code|).
  virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int error_code,
                           const CefString& error_text, const CefString& failed_url);
};

class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  // A navigation of any frame, first loads and redirects alike; true cancels
  // it and leaves the page as it was. WebKit does not tell which frame
  // navigates: |frame| is the browser's main frame for every decision.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                              bool user_gesture, bool is_redirect);
  // Never raised on this engine (WebKit has no per-request storage quota).
  virtual bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64_t new_size,
                              CefRefPtr<CefRequestCallback> callback);
  // Never raised on this engine (no resource-load hook in WebKit's UI process).
  virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefRequest> request,
                                                  CefRefPtr<CefRequestCallback> callback);
  // Never raised on this engine (WebKit does not hand unknown schemes out).
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution);
  // The render process ended: crashed or killed by a signal
  // (TS_PROCESS_CRASHED), over its memory limit (TS_PROCESS_OOM), or
  // terminated because it hung while shown (TS_PROCESS_WAS_KILLED). Not
  // raised when the browser closes. The main frame keeps the last committed
  // address; Reload loads it in a new process.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status);
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
 public:
  // A response turned into a download; the page stays. The download goes on
  // only once |callback|->Continue is called.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback);
  // Progress, completion, failure or cancellation of a download.
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                 CefRefPtr<CefDownloadItemCallback> callback);
};

class CefDialogHandler : public virtual CefBaseRefCounted {
 public:
  // A page opened a file chooser. True: the handler answers through
  // |callback|; false: WebKit's own dialog shows.
  virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                            const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                            int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback);
};

// The object that receives every event of the browsers created with it.
class CefClient : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
  virtual CefRefPtr<CefDialogHandler> GetDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
  virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
  virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
  virtual CefRefPtr<CefFindHandler> GetFindHandler() { return nullptr; }
  virtual CefRefPtr<CefFocusHandler> GetFocusHandler() { return nullptr; }
  virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
  virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderHandler> GetRenderHandler() { return nullptr; }
  virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }

  // A message from the render process, sent by |frame|. True when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message);
};
