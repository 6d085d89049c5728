/*
 * Connects one engine browser to the control that hosts it. InitBrowser makes the handler,
 * attaches the control to it as delegate and starts the browser; from then on operations go out
 * through the handler's current browser, and engine events come back through the On... methods to
 * at most one subscriber each. Page script calls and their replies pass through the bridge. A
 * small recovery state (recovering_, stopped_address_ and the reload limit) links the load events
 * with the end of a web process: the page is reloaded while the limit allows it, then replaced by
 * the stopped page until another document starts in the main frame.
 */
#include "browser/CefControlBase.h"

#include "base/ThreadManager.h"
#include "bridge/CefJSBridge.h"
#include "browser/HostWindow.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "skin/resources/GlobalManager.h"

namespace dor_eved {

namespace {

// The part of an address before its first "#".
std::u16string_view WithoutFragment(const std::u16string& url) {
  // The result points into the argument, so that string must outlive it. Without a "#", find gives
  // npos and the whole address is returned; "page#a" gives "page".
  std::u16string_view view(url);
  return view.substr(0, view.find(u'#'));
}

// The stopped page, or its reload button's request ("?reload"), whatever
// the folder: the engine may write the folder's address differently.
bool IsStoppedPage(std::string_view url, std::string_view query = {}) {
  if (!url.starts_with("file:") || !url.ends_with(query))
    return false;
  url.remove_suffix(query.size());
  return url.ends_with("/stopped.html");
}

}  // namespace

CefControlBase::CefControlBase() = default;

CefControlBase::~CefControlBase() {
  // The order matters: the host is fetched and told to close while the handler is still held, and
  // the handler is detached before the reference is dropped, because the engine may keep the
  // handler alive longer than this control. Passing true forces the close, so a page's unload
  // prompt cannot hold it up.
  if (browser_handler_) {
    if (CefRefPtr<CefBrowserHost> host = browser_handler_->CurrentBrowserHost())
      host->CloseBrowser(true);
    // Nothing the handler receives from now on reaches this control; calls
    // already posted are bound weakly to it and are dropped.
    browser_handler_->AttachHostWindow(nullptr);
    browser_handler_->AttachDelegate(nullptr);
    browser_handler_ = nullptr;
  }
  js_bridge_.reset();
}

// Each part is made only if it is missing, so a call without a host window changes nothing and a
// later call can finish the work. CreateBrowser is pure virtual here, so this must not run from
// this class's constructor.
void CefControlBase::InitBrowser() {
  platform::WindowHandle host_window = HostWindow();
  if (!host_window)
    return;
  if (stopped_page_url_.empty()) {
    const std::u16string page = platform::CombinePath(ui::GlobalManager::GetResourceRoot(), kStoppedPage);
    stopped_page_url_ = platform::ToUtf8(platform::FileUrlOf(page));
  }
  if (!browser_handler_) {
    browser_handler_ = new BrowserHandler();
    // Host window and delegate are attached before CreateBrowser, so events raised during creation
    // already find their receiver.
    browser_handler_->AttachHostWindow(host_window);
    browser_handler_->AttachDelegate(this);
    CreateBrowser();
  }
  if (!js_bridge_)
    js_bridge_ = std::make_shared<CefJSBridge>();
}

platform::WindowHandle CefControlBase::HostWindow() const { return NativeWindowOfHost(GetHost()); }

CefRefPtr<CefBrowser> CefControlBase::GetBrowser() const {
  return browser_handler_ ? browser_handler_->CurrentBrowser() : nullptr;
}

CefWindowHandle CefControlBase::GetBrowserWindow() const {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
  return host ? host->GetWindowHandle() : nullptr;
}

// Operations -----------------------------------------------------------------------------

void CefControlBase::LoadUrl(const CefString& url) {
  // Before InitBrowser has made the handler there is no queue either, and the call does nothing.
  if (!browser_handler_)
    return;
  if (CefRefPtr<CefBrowser> browser = browser_handler_->CurrentBrowser()) {
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
      frame->LoadURL(url);
    return;
  }
  // The queued callback holds its own copy of the address and calls LoadUrl again, which then
  // takes the branch above. It is bound weakly, so it does not run on a destroyed control.
  browser_handler_->QueueUntilCreated(
      ToWeakCallback([this, url] { LoadUrl(url); }));
}

void CefControlBase::GoBack() {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (browser && browser->CanGoBack())
    browser->GoBack();
}

void CefControlBase::GoForward() {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (browser && browser->CanGoForward())
    browser->GoForward();
}

void CefControlBase::Reload() {
  // An engine reload here would only load the stopped page again, so the address it stands for is
  // loaded instead.
  if (!stopped_address_.empty()) {
    LeaveStoppedPage();
    return;
  }
  if (CefRefPtr<CefBrowser> browser = GetBrowser())
    browser->Reload();
}

void CefControlBase::ReloadIgnoreCache() {
  if (!stopped_address_.empty()) {
    LeaveStoppedPage();
    return;
  }
  if (CefRefPtr<CefBrowser> browser = GetBrowser())
    browser->ReloadIgnoreCache();
}

void CefControlBase::SetZoomFactor(double factor) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr)
    host->SetZoomFactor(factor);
}

void CefControlBase::SetAudioMuted(bool muted) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr)
    host->SetAudioMuted(muted);
}

void CefControlBase::CloseDevTools() {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!devtools_open_ || !browser)
    return;
  if (CefRefPtr<CefBrowserHost> host = browser->GetHost())
    host->CloseDevTools();
  // Cleared before the event, so a subscriber that asks IsDevToolsOpen gets the new state. A
  // second call returns early and raises nothing.
  devtools_open_ = false;
  RaiseDevToolsVisible(false);
}

void CefControlBase::RaiseDevToolsVisible(bool visible) {
  if (on_devtools_visible_)
    on_devtools_visible_(visible);
}

bool CefControlBase::RegisterNativeFunction(const std::u16string& name, NativeFunction function, bool global) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!browser || !js_bridge_)
    return false;
  // A null browser marks the function as global. Even a global registration needs this control's
  // browser to exist, because of the check above.
  return js_bridge_->RegisterNativeFunction(CefString(name), std::move(function), global ? nullptr : browser);
}

bool CefControlBase::CallPageFunction(const std::u16string& name, const std::string& json_params,
                                      PageResultCallback callback, CefRefPtr<CefFrame> frame) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!browser || !js_bridge_)
    return false;
  return js_bridge_->CallPageFunction(CefString(name), json_params, std::move(callback), browser, frame);
}

// HandlerDelegate ----------------------------------------------------------------------------

void CefControlBase::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  if (on_before_context_menu_)
    on_before_context_menu_(params, model);
}

bool CefControlBase::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) {
  return on_context_menu_command_ && on_context_menu_command_(params, command_id, event_flags);
}

void CefControlBase::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) {
  // This event is raised for a change in any frame; the stored address and the main-address event
  // follow the main frame alone.
  if (on_url_change_)
    on_url_change_(url.ToString16());
  if (frame && frame->IsMain())
    UpdateMainFrameUrl(frame->GetURL().empty() ? url : frame->GetURL());
}

void CefControlBase::UpdateMainFrameUrl(const CefString& url) {
  // The old address is copied first because the member is overwritten before the subscriber runs,
  // so main_frame_url() already gives the new one there. Going from "page#1" to "page#2" updates
  // the member but raises no event.
  const CefString old_url = main_frame_url_;
  main_frame_url_ = url;
  if (on_main_url_change_ && WithoutFragment(old_url.ToString16()) != WithoutFragment(url.ToString16()))
    on_main_url_change_(old_url, url);
}

void CefControlBase::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  if (on_title_change_)
    on_title_change_(title.ToString16());
}

void CefControlBase::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool is_loading, bool can_go_back,
                                          bool can_go_forward) {
  if (on_loading_state_change_)
    on_loading_state_change_(is_loading, can_go_back, can_go_forward);
}

void CefControlBase::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame) {
  // Another document in the main frame: the stopped page is gone.
  if (frame && frame->IsMain() && !IsStoppedPage(frame->GetURL().ToString()))
    stopped_address_.clear();
  if (on_load_start_)
    on_load_start_();
}

void CefControlBase::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int http_status_code) {
  if (on_load_end_)
    on_load_end_(http_status_code);
  if (recovering_ && frame && frame->IsMain()) {
    // Cleared first, so one recovery is reported once, and later loads in the main frame raise
    // only the ordinary event.
    recovering_ = false;
    if (on_page_recovered_)
      on_page_recovered_();
  }
}

void CefControlBase::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int error_code,
                                 const CefString& error_text, const CefString& failed_url) {
  // A failed reload is no recovery: with the flag cleared here, an OnLoadEnd that follows the
  // failure does not raise the page-recovered event.
  if (frame && frame->IsMain())
    recovering_ = false;
  if (on_load_error_)
    on_load_error_(error_code, error_text, failed_url);
}

bool CefControlBase::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                   const CefString&, cef_window_open_disposition_t, bool user_gesture,
                                   const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                   CefBrowserSettings&, bool*) {
  // A popup without an address is not offered to the subscriber; the answer is then false, as it
  // is without a subscriber.
  return on_popup_link_ && !target_url.empty() && on_popup_link_(target_url.ToString16(), user_gesture);
}

bool CefControlBase::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  if (on_after_created_)
    on_after_created_(browser);
  return false;
}

void CefControlBase::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (on_before_close_)
    on_before_close_(browser);
}

bool CefControlBase::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request, bool is_redirect) {
  // The button's request is caught before the subscriber sees it, and true cancels the navigation,
  // so "?reload" is never loaded as a page. This runs on the engine's UI thread, while the
  // recovery state belongs to the application's, hence the posted, weakly bound task.
  if (request && IsStoppedPage(request->GetURL().ToString(), "?reload")) {
    base::ThreadManager::PostTask(base::kThreadUI, ToWeakCallback([this] { LeaveStoppedPage(); }));
    return true;
  }
  return on_before_browse_ && on_before_browse_(browser, frame, request, is_redirect);
}

void CefControlBase::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t) {
  // Nobody is left to answer what the dead process was asked.
  if (js_bridge_)
    js_bridge_->DropNativeCallbacksOf(browser);
  // The callbacks above are dropped for whichever browser lost its process, but only the control's
  // current browser is reloaded or stopped.
  CefRefPtr<CefBrowser> current = GetBrowser();
  if (!browser || !current || !current->IsSame(browser))
    return;
  // The process may have ended again during a recovery reload. That recovery is over, and if the
  // limit refuses another one, the load of the stopped page must not be reported as a recovered
  // page.
  recovering_ = false;
  if (!reload_limit_.TryReload(ReloadLimit::Clock::now())) {
    ShowStoppedPage(browser);
    return;
  }
  recovering_ = true;
  browser->Reload();
}

void CefControlBase::ShowStoppedPage(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  if (!frame || stopped_page_url_.empty())
    return;
  // When the stopped page itself lost its process it still stands for the
  // same address.
  if (stopped_address_.empty())
    stopped_address_ = frame->GetURL();
  // The address is saved before this load, as the frame's own address will soon be that of the
  // stopped page. OnLoadStart recognises the stopped page and keeps the saved address.
  frame->LoadURL(CefString(stopped_page_url_));
}

void CefControlBase::LeaveStoppedPage() {
  if (stopped_address_.empty())
    return;
  // The player asked: the page gets its reloads again.
  reload_limit_.Reset();
  // stopped_address_ is not cleared here but in OnLoadStart, once another document starts. Until
  // then a further Reload still leads back to the same address.
  LoadUrl(stopped_address_);
}

void CefControlBase::OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                         bool& allow_os_execution) {
  // Without a subscriber allow_os_execution keeps the value the caller gave it.
  if (on_protocol_execution_)
    on_protocol_execution_(browser, url, allow_os_execution);
}

cef_return_value_t CefControlBase::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                        CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback>) {
  // The subscriber gets no request callback, so it has to decide through its return value. Its
  // is_navigation argument is false for every request relayed here.
  return on_before_resource_load_ ? on_before_resource_load_(request, false) : RV_CONTINUE;
}

void CefControlBase::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                      const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) {
  if (on_before_download_)
    on_before_download_(browser, download_item, suggested_name, callback);
}

void CefControlBase::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                       CefRefPtr<CefDownloadItemCallback> callback) {
  if (on_download_updated_)
    on_download_updated_(browser, download_item, callback);
}

bool CefControlBase::OnFileDialog(CefRefPtr<CefBrowser>, cef_file_dialog_mode_t mode, const CefString& title,
                                  const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                                  int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) {
  // False, also given when nobody subscribes, leaves the dialog to the engine.
  return on_file_dialog_ &&
         on_file_dialog_(mode, title, default_file_path, accept_filters, selected_accept_filter, callback);
}

bool CefControlBase::OnNativeFunctionCall(const CefString& name, const CefString& params, int64_t page_call_id,
                                          CefRefPtr<CefBrowser> browser) {
  if (!js_bridge_)
    return false;
  return js_bridge_->ExecuteNativeFunction(name, params, page_call_id, browser);
}

bool CefControlBase::OnNativeCallbackReply(int64_t native_callback_id, const CefString& result) {
  // The bridge posts the waiting callback to the UI thread itself.
  if (js_bridge_)
    js_bridge_->ExecuteNativeCallback(native_callback_id, result);
  // The result is false whether or not a bridge took the reply.
  return false;
}

}  // namespace dor_eved
