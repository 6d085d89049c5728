/*
 * Supplies the answers a client gives when its handler leaves an operation alone. Notifications
 * return at once, yes-or-no operations answer false and resource loading answers RV_CONTINUE.
 * Arguments passed by non-const reference are not written, so whatever the caller put in them
 * beforehand stands as the result. Callbacks handed in are neither run nor kept.
 */
#include "engine/CefClient.h"

// The engine's defaults for every handler operation.

bool CefLifeSpanHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, const CefString&,
                                       cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&,
                                       CefRefPtr<CefClient>&, CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&,
                                       bool*) {
  return false;
}
void CefLifeSpanHandler::OnAfterCreated(CefRefPtr<CefBrowser>) {}
// False lets a non-forced close go ahead, after which OnBeforeClose reports the end of the
// browser.
bool CefLifeSpanHandler::DoClose(CefRefPtr<CefBrowser>) {
  return false;
}
// A handler that stores the browser in OnAfterCreated needs its own version of this, or its
// reference outlives the view.
void CefLifeSpanHandler::OnBeforeClose(CefRefPtr<CefBrowser>) {}

bool CefRenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect&) {
  // False also tells the caller that the rectangle was not filled in.
  return false;
}
// With no return value, the caller cannot tell that the rectangle was left alone; it must hold
// something usable before the call.
void CefRenderHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect&) {}
bool CefRenderHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int, int, int&, int&) {
  return false;
}
void CefRenderHandler::OnPopupShow(CefRefPtr<CefBrowser>, bool) {}
void CefRenderHandler::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect&) {}
void CefRenderHandler::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const RectList&, const void*, int,
                               int) {}
void CefRenderHandler::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle, cef_cursor_type_t,
                                      const CefCursorInfo&) {}

// The model keeps its items, so the menu shows as it was built.
void CefContextMenuHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>) {}
bool CefContextMenuHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                 CefRefPtr<CefContextMenuParams>, int, int) {
  return false;
}

void CefDisplayHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&) {}
void CefDisplayHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString&) {}
bool CefDisplayHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString&,
                                         const CefString&, int) {
  // False hands the line to the engine's log; an override returning true keeps it out of there.
  return false;
}

bool CefDragHandler::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, cef_drag_operations_mask_t) {
  return false;
}

bool CefJSDialogHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t, const CefString&,
                                    const CefString&, CefRefPtr<CefJSDialogCallback>, bool&) {
  // Both outputs matter: the suppress flag keeps the caller's value, and false selects WebKit's
  // own dialog. Returning true without ever using the callback would leave the page's dialog
  // unanswered.
  return false;
}

void CefLoadHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool, bool, bool) {}
void CefLoadHandler::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_transition_type_t) {}
void CefLoadHandler::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) {}
void CefLoadHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int, const CefString&,
                                 const CefString&) {}

bool CefRequestHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool,
                                       bool) {
  // False lets the navigation proceed, redirects included.
  return false;
}
bool CefRequestHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64_t,
                                       CefRefPtr<CefRequestCallback>) {
  return false;
}
cef_return_value_t CefRequestHandler::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                           CefRefPtr<CefRequest>, CefRefPtr<CefRequestCallback>) {
  return RV_CONTINUE;
}
void CefRequestHandler::OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString&, bool&) {}
// Nothing reloads the page here; a client that wants recovery overrides this and calls Reload.
void CefRequestHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) {}

// Since the callback's Continue is not called, a download does not go on under this default. A
// client that wants downloads must override it.
void CefDownloadHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, const CefString&,
                                          CefRefPtr<CefBeforeDownloadCallback>) {}
void CefDownloadHandler::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                           CefRefPtr<CefDownloadItemCallback>) {}

bool CefDialogHandler::OnFileDialog(CefRefPtr<CefBrowser>, cef_file_dialog_mode_t, const CefString&, const CefString&,
                                    const std::vector<CefString>&, int, CefRefPtr<CefFileDialogCallback>) {
  // False brings up WebKit's own file chooser, so the callback is not needed.
  return false;
}

bool CefClient::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                         CefRefPtr<CefProcessMessage>) {
  return false;
}
