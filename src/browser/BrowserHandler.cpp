/*
 * Sits between the engine and one browser control: engine events come in, and are answered here,
 * passed straight to the delegate or posted to it. Creation and close reports maintain a list of
 * browsers in creation order plus a current one; a new browser hides the previous one, and closing
 * the current one brings back the newest that remains. Closures queued before a creation run at
 * its end, once the new browser is current and the delegate knows of it. Host window and delegate
 * are atomics that methods load into a local before use, since the control may change them from
 * another thread.
 */
#include "browser/BrowserHandler.h"

#include <algorithm>

#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "bridge/BridgeProtocol.h"
#include "browser/CefManager.h"
#include "engine/CefTask.h"
#include "platform/window/WindowApi.h"

namespace dor_eved {

namespace {

// Shapes without a case of their own, such as resize cursors, show as the arrow.
platform::Cursor CursorFor(cef_cursor_type_t type) {
  switch (type) {
    case CT_HAND:
      return platform::Cursor::kHand;
    case CT_IBEAM:
      return platform::Cursor::kIBeam;
    case CT_WAIT:
      return platform::Cursor::kWait;
    default:
      return platform::Cursor::kArrow;
  }
}

// Runs |task| at once when called from the running UI loop, which is where
// the engine reports creation and close from; posts it there otherwise.
void RunInUiLoop(base::Closure task) {
  // The loop must exist and be running as well: before it starts or after it ends, being on the
  // right thread is not enough and the task is queued instead.
  base::MessageLoop* loop = base::MessageLoop::Current();
  if (base::ThreadManager::CurrentThreadId() == base::kThreadUI && loop && loop->IsRunning()) {
    task();
    return;
  }
  base::ThreadManager::PostTask(base::kThreadUI, std::move(task));
}

}  // namespace

BrowserHandler::BrowserHandler() : after_created_queue_(std::make_unique<AfterCreatedQueue>()) {}

BrowserHandler::~BrowserHandler() = default;

template <typename Call>
void BrowserHandler::PostToDelegate(Call call) {
  // One load serves both the null test and the capture, so a detach in between cannot slip a null
  // into the task. A detach after posting does not stop the call; only the weak flag does.
  HandlerDelegate* delegate = delegate_;
  if (!delegate)
    return;
  // The delegate may be gone by the time the task runs; the weak flag then
  // drops the call.
  base::ThreadManager::PostTask(base::kThreadUI, [flag = delegate->DelegateWeakFlag(), delegate,
                                                  call = std::move(call)] {
    std::shared_ptr<base::WeakFlag> alive = flag.lock();
    if (alive && alive->IsAlive())
      call(delegate);
  });
}

// Control operations ----------------------------------------------------------

void BrowserHandler::UpdateViewRect(const platform::Rect& rect) {
  if (!CefCurrentlyOn(TID_UI)) {
    // A strong reference on purpose: the rectangle must reach the handler.
    CefRefPtr<BrowserHandler> self(this);
    CefPostTask(TID_UI, [self, rect] { self->UpdateViewRect(rect); });
    return;
  }
  // Read and written on the engine's UI thread alone, hence no lock. It must be stored before
  // WasResized, which makes the engine ask GetViewRect for the new size.
  view_rect_ = rect;
  if (CefRefPtr<CefBrowserHost> host = CurrentBrowserHost())
    host->WasResized();
}

CefRefPtr<CefBrowser> BrowserHandler::CurrentBrowser() const {
  std::lock_guard<std::mutex> guard(current_browser_lock_);
  // The returned reference is taken under the lock, so the browser stays alive for the caller even
  // if another one becomes current right after.
  return current_browser_;
}

CefRefPtr<CefBrowserHost> BrowserHandler::CurrentBrowserHost() const {
  CefRefPtr<CefBrowser> browser = CurrentBrowser();
  return browser ? browser->GetHost() : nullptr;
}

void BrowserHandler::SetCurrentBrowser(CefRefPtr<CefBrowser> browser) {
  std::lock_guard<std::mutex> guard(current_browser_lock_);
  current_browser_.swap(browser);
  // The old reference is released here, still under the lock, which is fine:
  // a browser's release does not call back into the handler.
}

std::function<void()> BrowserHandler::QueueUntilCreated(std::function<void()> closure) {
  auto shared = std::make_shared<std::function<void()>>(std::move(closure));
  // The heap address of the stored function serves as its identity, because std::function objects
  // cannot be compared with each other.
  const void* key = shared.get();
  AfterCreatedQueue* queue = after_created_queue_.get();
  queue->closures.push_back(std::move(shared));
  // The raw queue pointer is usable because the weak callback is tied to the queue itself, not to
  // the handler.
  return queue->ToWeakCallback([queue, key] {
    std::erase_if(queue->closures, [key](const auto& closure) { return closure.get() == key; });
  });
}

void BrowserHandler::CloseAllBrowser() {
  class CloseAllBrowserTask : public CefTask {
   public:
    explicit CloseAllBrowserTask(std::vector<CefRefPtr<CefBrowser>> browsers) : browsers_(std::move(browsers)) {}
    void Execute() override {
      for (const CefRefPtr<CefBrowser>& browser : browsers_) {
        if (browser && browser->GetHost())
          browser->GetHost()->CloseBrowser(true);
      }
    }

   private:
    std::vector<CefRefPtr<CefBrowser>> browsers_;
    IMPLEMENT_REFCOUNTING(CloseAllBrowserTask);
  };
  // The task owns a copy of the list. Each close leads to BeforeCloseTask, which erases from
  // browser_list_, so walking the member itself could invalidate the loop's iterator. The argument
  // true of CloseBrowser forces the close, so a page's unload handler cannot hold it up.
  CefPostTask(TID_UI, CefRefPtr<CefTask>(new CloseAllBrowserTask(browser_list_)));
}

// Bridge messages ---------------------------------------------------------------

bool BrowserHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                                              CefRefPtr<CefProcessMessage> message) {
  if (!message)
    return false;
  const std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (name == bridge::kFocusedNodeChanged) {
    // Cached here so that focused_node_editable() can answer without asking the render process.
    focused_node_editable_ = args->GetBool(0);
    return true;
  }
  if (name == bridge::kCallCppFunction) {
    // The slots mirror CallNativeFunction in the render half: name, parameters, then the low and
    // high parts of the page call identifier. The identifier travels as two integers because a
    // list integer holds 32 bits. Both sides must change together.
    if (HandlerDelegate* delegate = delegate_)
      delegate->OnNativeFunctionCall(args->GetString(0), args->GetString(1),
                                     bridge::DecodeId(args->GetInt(2), args->GetInt(3)), browser);
    return true;
  }
  if (name == bridge::kExecuteCppCallback) {
    // Here the text comes first and the identifier follows in slots 1 and 2, as
    // ExecutePageFunction writes them.
    if (HandlerDelegate* delegate = delegate_)
      delegate->OnNativeCallbackReply(bridge::DecodeId(args->GetInt(1), args->GetInt(2)), args->GetString(0));
  }
  return false;
}

// CefLifeSpanHandler ----------------------------------------------------------------

bool BrowserHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   const CefString& target_url, const CefString& target_frame_name,
                                   cef_window_open_disposition_t target_disposition, bool user_gesture,
                                   const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                                   CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                                   CefRefPtr<CefDictionaryValue>&, bool* no_javascript_access) {
  // True cancels the popup, and every path returns it, so whatever the delegate writes to
  // window_info, client or settings opens no window. An empty address, or no current browser to
  // load into, ends the matter here.
  if (!CurrentBrowser() || target_url.empty())
    return true;
  HandlerDelegate* delegate = delegate_;
  // Without a delegate the address loads in the current browser; a delegate that returns false
  // drops it.
  if (!delegate || delegate->OnBeforePopup(browser, frame, target_url, target_frame_name, target_disposition,
                                           user_gesture, popup_features, window_info, client, settings,
                                           no_javascript_access)) {
    LoadInCurrentBrowser(target_url);
  }
  return true;
}

void BrowserHandler::LoadInCurrentBrowser(const CefString& url) {
  CefRefPtr<CefBrowser> current = CurrentBrowser();
  // The current browser may have closed since the caller's check, so both steps tolerate null.
  CefRefPtr<CefFrame> main_frame = current ? current->GetMainFrame() : nullptr;
  if (main_frame)
    main_frame->LoadURL(url);
}

// The creation and close tasks hold the handler strongly, on purpose: each
// must run so that the engine manager's browser count always balances, even
// when the control released the handler meanwhile. The engine's reports are
// tasks of the UI loop already, queued before the browser's first
// notification and after its last, so they run at once.
void BrowserHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<BrowserHandler> self(this);
  RunInUiLoop([self, browser] { self->AfterCreatedTask(browser); });
}

void BrowserHandler::AfterCreatedTask(CefRefPtr<CefBrowser> browser) {
  browser_list_.push_back(browser);
  // Hides the old browser while it is still the current one; after SetCurrentBrowser this lookup
  // would return the new one. With A open and B created, the list is A, B, with A hidden and B
  // current.
  if (CefRefPtr<CefBrowserHost> previous = CurrentBrowserHost())
    previous->WasHidden(true);
  SetCurrentBrowser(browser);
  // Paired with RemoveBrowser in BeforeCloseTask; skipping either would leave the manager's count
  // wrong.
  CefManager::GetInstance()->AddBrowser();
  HandlerDelegate* delegate = delegate_;
  if (delegate)
    delegate->OnAfterCreated(browser);
  // Windowed: the browser's view exists only now, so the control places it.
  delegate = delegate_;
  // The pointer is loaded afresh because the delegate's OnAfterCreated may have detached it.
  if (!CefManager::GetInstance()->IsOffscreenRendering() && delegate)
    delegate->RefreshPosition();
  // Swap the queue out first: a closure may queue another one for the next
  // creation, or cancel one of its neighbours.
  std::vector<std::shared_ptr<std::function<void()>>> ready;
  ready.swap(after_created_queue_->closures);
  for (const auto& closure : ready) {
    // Calling an empty std::function throws, so a closure queued empty is passed over.
    if (*closure)
      (*closure)();
  }
}

void BrowserHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<BrowserHandler> self(this);
  RunInUiLoop([self, browser] { self->BeforeCloseTask(browser); });
}

void BrowserHandler::BeforeCloseTask(CefRefPtr<CefBrowser> browser) {
  // Comes before the list lookup and does not depend on it, so the count drops even for a browser
  // the list does not hold.
  CefManager::GetInstance()->RemoveBrowser();
  // Compared with IsSame, since the engine may hand out different objects for one browser and
  // pointer equality would miss them.
  auto it = std::find_if(browser_list_.begin(), browser_list_.end(),
                         [&](const CefRefPtr<CefBrowser>& b) { return b && b->IsSame(browser); });
  if (it != browser_list_.end()) {
    // Keeps the browser reachable after erase has invalidated the iterator.
    CefRefPtr<CefBrowser> closing = *it;
    browser_list_.erase(it);
    CefRefPtr<CefBrowser> current = CurrentBrowser();
    // Closing a background browser leaves the current one alone. With A, B, C open and C current,
    // closing A changes only the list, while closing C makes B current.
    if (current && closing->IsSame(current)) {
      // The last entry is the most recently created survivor; with none left the current browser
      // becomes null.
      CefRefPtr<CefBrowser> next = browser_list_.empty() ? nullptr : browser_list_.back();
      SetCurrentBrowser(next);
      if (next) {
        // Undoes the WasHidden(true) this browser received when a newer one took its place.
        if (CefRefPtr<CefBrowserHost> host = next->GetHost())
          host->WasHidden(false);
        next->Reload();
      }
    }
  }
  // Told last, so a delegate that asks for CurrentBrowser() here already gets the successor, or
  // null after the last close.
  if (HandlerDelegate* delegate = delegate_)
    delegate->OnBeforeClose(browser);
}

// CefRenderHandler --------------------------------------------------------------------

bool BrowserHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  // Top-level windows here have no native parent chain to climb: the host
  // window is its own root.
  platform::Rect window_rect;
  // On false the engine falls back to the rectangle from GetViewRect.
  if (!host_window_ || !platform::GetWindowRect(host_window_, &window_rect))
    return false;
  // CefRect takes origin and size, not edges: left 100 and right 900 become x 100 and width 800.
  rect = CefRect(window_rect.left, window_rect.top, window_rect.Width(), window_rect.Height());
  return true;
}

void BrowserHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  if (delegate_) {
    // Only the size is used, because view coordinates start at the view's own corner; the position
    // matters to GetScreenPoint instead.
    rect = CefRect(0, 0, view_rect_.Width(), view_rect_.Height());
    return;
  }
  platform::Rect client;
  // Before a delegate is attached the whole client area counts as the view. Its origin is 0,0, so
  // right and bottom are also width and height. If this fails too, rect keeps what the engine put
  // in.
  if (host_window_ && platform::GetClientRect(host_window_, &client))
    rect = CefRect(0, 0, client.right, client.bottom);
}

bool BrowserHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int view_x, int view_y, int& screen_x, int& screen_y) {
  // Loaded once, so the check and the conversion work on the same window even if the control
  // attaches another meanwhile.
  platform::WindowHandle window = host_window_;
  if (!platform::IsWindow(window))
    return false;
  const platform::Point point = platform::ClientToScreen(window, platform::Point{view_x, view_y});
  screen_x = point.x;
  screen_y = point.y;
  return true;
}

void BrowserHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  PostToDelegate([browser, show](HandlerDelegate* d) { d->OnPopupShow(browser, show); });
}

void BrowserHandler::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  PostToDelegate([browser, rect](HandlerDelegate* d) { d->OnPopupSize(browser, rect); });
}

void BrowserHandler::OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                             const RectList& dirty_rects, const void* buffer, int width, int height) {
  if (!delegate_ || !buffer || width <= 0 || height <= 0)
    return;
  // Four bytes per pixel: 800 by 600 gives 1,920,000. The casts come before the product because a
  // large frame would overflow int; 30000 by 30000 already needs 3.6 billion bytes.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // The buffer grows but does not shrink, so after a smaller frame its tail still holds old
  // pixels. That is why the copy below is limited to bytes.
  if (paint_buffer_.size() < bytes)
    paint_buffer_.resize(bytes + 1);
  std::copy_n(static_cast<const char*>(buffer), bytes, paint_buffer_.data());
  // Each posted paint gets a copy of its own: the task may run after the next
  // frame has refilled the buffer, or after the handler is gone. This engine
  // never paints off-screen, so the copy costs nothing in practice.
  auto pixels = std::make_shared<std::string>(paint_buffer_, 0, bytes);
  // The task's shared pointer keeps the pixels alive during the call. The delegate gets a plain
  // pointer and must copy what it wants to keep.
  PostToDelegate([browser, type, dirty_rects, pixels, width, height](HandlerDelegate* d) {
    d->OnPaint(browser, type, dirty_rects, pixels.get(), width, height);
  });
}

void BrowserHandler::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle, cef_cursor_type_t type,
                                    const CefCursorInfo&) {
  if (platform::WindowHandle window = host_window_)
    platform::SetWindowCursor(window, CursorFor(type));
}

// CefContextMenuHandler ----------------------------------------------------------------

void BrowserHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  // An attached delegate takes over the menu completely; the default below applies only without
  // one.
  if (HandlerDelegate* delegate = delegate_) {
    delegate->OnBeforeContextMenu(browser, frame, params, model);
    return;
  }
  const int page_or_frame = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME;
  // Either flag is enough. An emptied model makes the engine show no menu, so a click on the bare
  // page or frame brings up nothing.
  if (params && model && (params->GetTypeFlags() & page_or_frame) && model->GetCount() > 0)
    model->Clear();
}

bool BrowserHandler::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) {
  HandlerDelegate* delegate = delegate_;
  // False leaves the command to the engine's own handling, which is also the answer without a
  // delegate.
  return delegate && delegate->OnContextMenuCommand(browser, frame, params, command_id, event_flags);
}

// CefDisplayHandler -----------------------------------------------------------------------

void BrowserHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) {
  // The references and the address are captured by value, because the task may run after this call
  // has returned.
  PostToDelegate([browser, frame, url](HandlerDelegate* d) { d->OnAddressChange(browser, frame, url); });
}

void BrowserHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  PostToDelegate([browser, title](HandlerDelegate* d) { d->OnTitleChange(browser, title); });
}

bool BrowserHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString&, const CefString&,
                                      int) {
  // True keeps the message out of the engine's own log output.
  return true;
}

bool BrowserHandler::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, cef_drag_operations_mask_t) {
  // False means default handling, so drags into the page are not cancelled.
  return false;
}

bool BrowserHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t, const CefString&,
                                const CefString&, CefRefPtr<CefJSDialogCallback>, bool& suppress_message) {
  // The two values work together: suppression with a false return drops the dialog at once.
  // Returning true would instead promise to run the callback later, and the script would wait for
  // it.
  suppress_message = true;
  return false;
}

// CefLoadHandler ----------------------------------------------------------------------------

void BrowserHandler::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                                          bool can_go_forward) {
  // The flags describe the moment of the event; by the time the delegate sees them the browser may
  // have moved on.
  PostToDelegate([=](HandlerDelegate* d) { d->OnLoadingStateChange(browser, is_loading, can_go_back, can_go_forward); });
}

void BrowserHandler::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_transition_type_t) {
  PostToDelegate([browser, frame](HandlerDelegate* d) { d->OnLoadStart(browser, frame); });
}

void BrowserHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) {
  PostToDelegate([=](HandlerDelegate* d) { d->OnLoadEnd(browser, frame, http_status_code); });
}

void BrowserHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int error_code,
                                 const CefString& error_text, const CefString& failed_url) {
  PostToDelegate([=](HandlerDelegate* d) { d->OnLoadError(browser, frame, error_code, error_text, failed_url); });
}

// CefRequestHandler ---------------------------------------------------------------------------

bool BrowserHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request, bool, bool is_redirect) {
  HandlerDelegate* delegate = delegate_;
  // Asked directly rather than posted, since the engine needs the verdict before it goes on.
  // Without a delegate the navigation proceeds.
  return delegate && delegate->OnBeforeBrowse(browser, frame, request, is_redirect);
}

bool BrowserHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64_t new_size,
                                    CefRefPtr<CefRequestCallback> callback) {
  if (callback)
    callback->Continue(new_size <= kMaxQuotaBytes);
  // True tells the engine that the callback carries the answer, a refusal included.
  return true;
}

void BrowserHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
  // The focused element went with the page; the next process reports only
  // changes from "nothing editable".
  focused_node_editable_ = false;
  // Posted, so the delegate hears of it after the flag above has been reset.
  PostToDelegate([browser, status](HandlerDelegate* d) { d->OnRenderProcessTerminated(browser, status); });
}

// CefDownloadHandler, CefDialogHandler ---------------------------------------------------------

void BrowserHandler::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                      const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) {
  // Passed on directly with the callback, through which the delegate chooses the target and lets
  // the download continue. Without a delegate nothing here continues it.
  if (HandlerDelegate* delegate = delegate_)
    delegate->OnBeforeDownload(browser, download_item, suggested_name, callback);
}

void BrowserHandler::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                       CefRefPtr<CefDownloadItemCallback> callback) {
  // The callback lets the delegate cancel a running download.
  if (HandlerDelegate* delegate = delegate_)
    delegate->OnDownloadUpdated(browser, download_item, callback);
}

bool BrowserHandler::OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                                  const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                                  int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) {
  HandlerDelegate* delegate = delegate_;
  // False, also given without a delegate, makes the engine show its default dialog; after true the
  // delegate has to answer through the callback.
  return delegate && delegate->OnFileDialog(browser, mode, title, default_file_path, accept_filters,
                                            selected_accept_filter, callback);
}

}  // namespace dor_eved
