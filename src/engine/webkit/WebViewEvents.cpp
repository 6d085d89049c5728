/*
 * Turns the signals of a WebKitWebView, and the messages its web process sends, into calls on the
 * handlers of the browser's client. Connect hooks up the view's signals; the callbacks get the
 * browser back from the user data, note what concerns it in the browser itself, then ask the
 * client for the matching handler, and a missing handler leaves a default. Main-frame loads are
 * reported from the view's own signals, sub-frame loads and console lines from engine messages
 * decoded in HandleEngineMessage. Downloads run apart from this: OnDownloadStarted attaches a
 * tracker to the download, and the download's own signals find it there.
 */
#include "engine/webkit/WebViewEvents.h"

#include <atomic>
#include <optional>
#include <string>

#include "engine/webkit/EngineCallbacks.h"
#include "engine/EngineLog.h"
#include "engine/webkit/WebProcessId.h"
#include "engine/webkit/WebViewBrowser.h"
#include "engine/WebOrigin.h"
#include "engine/flash/FlashNetScheme.h"
#include "engine/flash/FlashScheme.h"

namespace engine {
namespace {

// The cast is unchecked, so the user data of every connected signal must be the WebViewBrowser
// pointer itself. A pointer to one of its two base classes would not do, since a base may sit at
// another address.
WebViewBrowser& Browser(gpointer self) {
  return *static_cast<WebViewBrowser*>(self);
}

// The browser's client's handler that |get| answers, or null.
template <typename Handler>
CefRefPtr<Handler> HandlerOf(WebViewBrowser& browser, CefRefPtr<Handler> (CefClient::*get)()) {
  // The local reference holds the client while its getter runs. A browser without client and a
  // client without this handler both give null, so callers need one test only.
  CefRefPtr<CefClient> client = browser.GetClient();
  return client ? (client.get()->*get)() : nullptr;
}

CefRefPtr<CefLoadHandler> LoadHandlerOf(WebViewBrowser& browser) {
  return HandlerOf(browser, &CefClient::GetLoadHandler);
}

// WebKit's getters may return null, from which a std::string must not be built.
std::string Text(const char* text) {
  return text ? text : "";
}

// GError codes are unique only within their domain, so the domain is compared before the code. A
// G_IO_ERROR with G_IO_ERROR_TIMED_OUT gives ERR_TIMED_OUT, while the same number in another
// domain means something else. A null error, an unlisted domain or an unlisted code ends as
// ERR_FAILED, except for policy and TLS errors, where every code has an answer.
int ErrorCode(const GError* error) {
  if (!error) return ERR_FAILED;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return ERR_ABORTED;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return ERR_FILE_NOT_FOUND;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return ERR_UNKNOWN_URL_SCHEME;
      default:
        return ERR_FAILED;
    }
  }
  // A load interrupted by a policy decision, as when DecideResponse turns it into a download,
  // counts as aborted rather than failed.
  if (error->domain == WEBKIT_POLICY_ERROR)
    return error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE ? ERR_BLOCKED_BY_RESPONSE : ERR_ABORTED;
  if (error->domain == G_RESOLVER_ERROR) return ERR_NAME_NOT_RESOLVED;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return ERR_CONNECTION_REFUSED;
      case G_IO_ERROR_TIMED_OUT:
        return ERR_TIMED_OUT;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return ERR_INTERNET_DISCONNECTED;
      default:
        return ERR_FAILED;
    }
  }
  if (error->domain == G_TLS_ERROR) return ERR_CERT_INVALID;
  return ERR_FAILED;
}

// 0 stands for "no status": the view has no main resource yet, or the resource got no response.
int MainResourceStatus(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

// Takes over the address and the method only; headers and body are not carried across. The method
// may be null for requests that are not HTTP, and then stays as Create left it.
CefRefPtr<CefRequest> RequestOf(WebKitURIRequest* uri_request) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(Text(webkit_uri_request_get_uri(uri_request)));
  if (const char* method = webkit_uri_request_get_http_method(uri_request)) request->SetMethod(method);
  return request;
}

// A resubmitted form counts as a submitted one, and whatever WebKit does not classify counts as
// explicit. Redirects do not show here; DecideNavigation passes them to the handler separately.
cef_transition_type_t TransitionOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return TT_FORM_SUBMIT;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return TT_BACK_FORWARD;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return TT_RELOAD;
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return TT_LINK;
    default:
      return TT_EXPLICIT;
  }
}

// The cursor WebKit's hit test implies, as a GdkCursor of the display.
// Engine-owned, one per kind, kept for the process's life.
CefCursorHandle CursorFor(GtkWidget* widget, cef_cursor_type_t type) {
  // A slot is filled on first use, with the display of the widget that asks first, and reused for
  // every later view. There is no lock, so this relies on being called from the UI thread. If the
  // cursor cannot be made, its slot stays null and the next call tries again.
  static GdkCursor* cursors[3] = {};
  const char* names[3] = {"default", "pointer", "text"};
  int index = type == CT_HAND ? 1 : type == CT_IBEAM ? 2 : 0;
  if (!cursors[index]) cursors[index] = gdk_cursor_new_from_name(gtk_widget_get_display(widget), names[index]);
  return cursors[index];
}

// Shared by all browsers, so an id is unique across the process until the counter wraps. The first
// download gets 1.
std::atomic<uint32_t> g_next_download_id{1};

// A download's bookkeeping, attached to the WebKitDownload.
constexpr char kTrackerKey[] = "kestrune-download";
// The reference keeps the browser object alive for as long as the download exists, even after its
// view has closed. The suggested name is empty until "decide-destination" arrives. The final state
// stays kRunning unless "failed" changes it, which is how OnDownloadFinished recognises success.
struct DownloadTracker {
  CefRefPtr<WebViewBrowser> browser;
  uint32_t id;
  std::string suggested;
  DownloadItem::State final_state;
};

// Gives null for a download without tracker. The callbacks below do not test for that, because
// OnDownloadStarted attaches the tracker before it connects them.
DownloadTracker* TrackerOf(WebKitDownload* download) {
  return static_cast<DownloadTracker*>(g_object_get_data(G_OBJECT(download), kTrackerKey));
}

CefRefPtr<CefDownloadHandler> DownloadHandlerOf(DownloadTracker* tracker) {
  CefRefPtr<CefClient> client = tracker->browser->GetClient();
  return client ? client->GetDownloadHandler() : nullptr;
}

// Each report makes a new item and a new callback, so the client has to match reports by the
// tracker's id, not by the object. The state is set explicitly because the caller knows it from
// the signal that arrived.
void ReportDownload(WebKitDownload* download, DownloadItem::State state) {
  DownloadTracker* tracker = TrackerOf(download);
  CefRefPtr<CefDownloadHandler> handler = DownloadHandlerOf(tracker);
  if (!handler) return;
  CefRefPtr<DownloadItem> item = new DownloadItem(download, tracker->id, tracker->suggested);
  item->SetState(state);
  handler->OnDownloadUpdated(tracker->browser, item, new DownloadItemCallback(download));
}

// TRUE on both paths tells WebKit that the destination is being dealt with here, so its default
// handler does not pick one. The suggested name is stored before anything else, as the later
// progress and end reports repeat it.
gboolean OnDecideDestination(WebKitDownload* download, char* suggested, gpointer) {
  DownloadTracker* tracker = TrackerOf(download);
  tracker->suggested = Text(suggested);
  CefRefPtr<CefDownloadHandler> handler = DownloadHandlerOf(tracker);
  if (!handler) {
    // Nobody to ask: the download does not go on.
    webkit_download_cancel(download);
    return TRUE;
  }
  // Goes on once the callback is answered (WebKit waits for the destination).
  handler->OnBeforeDownload(tracker->browser, new DownloadItem(download, tracker->id, tracker->suggested),
                            tracker->suggested, new BeforeDownloadCallback(download, tracker->suggested));
  return TRUE;
}

// Emitted for each chunk of data, so the client may hear many running updates for one download.
void OnReceivedData(WebKitDownload* download, guint64, gpointer) {
  ReportDownload(download, DownloadItem::State::kRunning);
}

// Only notes the outcome. The report waits for "finished", so the client hears one end per
// download and not two.
void OnDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
  bool cancelled = error && error->domain == WEBKIT_DOWNLOAD_ERROR &&
                   error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER;
  TrackerOf(download)->final_state = cancelled ? DownloadItem::State::kCanceled : DownloadItem::State::kFailed;
}

// Follows "failed" too.
void OnDownloadFinished(WebKitDownload* download, gpointer) {
  // A download that ran through still has kRunning here and is reported as kComplete; one the user
  // cancelled has kCanceled from OnDownloadFailed and is reported as that.
  DownloadTracker* tracker = TrackerOf(download);
  ReportDownload(download, tracker->final_state == DownloadItem::State::kRunning ? DownloadItem::State::kComplete
                                                                                 : tracker->final_state);
}

}  // namespace

// G_CALLBACK erases the function's type, so neither compiler nor GLib checks a callback against
// its signal: parameters and return type must match the signal's exactly. The connector has to
// pass the browser as user data.
void WebViewEvents::Connect(WebViewBrowser&, const Connector& connect) {
  connect("decide-policy", G_CALLBACK(&OnDecidePolicy));
  connect("create", G_CALLBACK(&OnCreate));
  connect("script-dialog", G_CALLBACK(&OnScriptDialog));
  connect("load-changed", G_CALLBACK(&OnLoadChanged));
  connect("load-failed", G_CALLBACK(&OnLoadFailed));
  connect("notify::is-loading", G_CALLBACK(&OnLoadingChanged));
  connect("notify::title", G_CALLBACK(&OnTitleChanged));
  connect("notify::uri", G_CALLBACK(&OnUriChanged));
  connect("context-menu", G_CALLBACK(&OnContextMenu));
  connect("run-file-chooser", G_CALLBACK(&OnFileChooser));
  connect("web-process-terminated", G_CALLBACK(&OnProcessTerminated));
  connect("mouse-target-changed", G_CALLBACK(&OnMouseTarget));
  connect("user-message-received", G_CALLBACK(&OnUserMessage));
  connect("close", G_CALLBACK(&OnClose));
}

// TRUE means the decision has been answered here; FALSE leaves it to WebKit, which then goes on by
// its default. The scheme check comes first, so the client neither hears of such a navigation nor
// can allow it.
gboolean WebViewEvents::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (RefuseSchemeNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision))) return TRUE;
      return DecideNavigation(Browser(self), WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    default:
      // New-window actions go on to "create", where the popup is refused.
      return FALSE;
  }
}

// Looks at the target address alone, so main frame and sub-frames, user gestures and redirects are
// refused alike. When it returns true the decision is already answered and must not be touched
// again.
bool WebViewEvents::RefuseSchemeNavigation(WebKitNavigationPolicyDecision* decision) {
  // The engine's own schemes serve the emulator's loads and files; no frame
  // is ever shown one of them (a frame of an advertisement would otherwise
  // have its own page shown under a platform address).
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  if (!HasScheme(url, FlashNetScheme::kScheme) && !HasScheme(url, FlashScheme::kScheme)) return false;
  LogEngine("WARNING", "Navigation to an engine address refused: " + url);
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

// True means the client cancelled and the decision was ignored. False leaves the decision
// unanswered, which lets the navigation go on; that is also the result without a request handler.
bool WebViewEvents::DecideNavigation(WebViewBrowser& browser, WebKitNavigationPolicyDecision* decision) {
  CefRefPtr<CefRequestHandler> handler = HandlerOf(browser, &CefClient::GetRequestHandler);
  if (!handler) return false;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  CefRefPtr<CefRequest> request = RequestOf(webkit_navigation_action_get_request(action));
  request->SetTransitionType(TransitionOf(webkit_navigation_action_get_navigation_type(action)));
  // The handler may close the browser during the call. The browser keeps itself alive only while
  // its view exists, so this reference is what keeps the object valid until the callback returns.
  // The other callbacks hold one for the same reason.
  CefRefPtr<WebViewBrowser> keep(&browser);
  bool cancel = handler->OnBeforeBrowse(keep, browser.GetMainFrame(), request,
                                        webkit_navigation_action_is_user_gesture(action),
                                        webkit_navigation_action_is_redirect(action));
  if (!cancel) return false;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

// Both conditions matter: a type WebKit can show is displayed as usual, and an unsupported one in
// a sub-frame or subresource is left to WebKit's default. Only the main frame's own document is
// turned into a download.
bool WebViewEvents::DecideResponse(WebKitResponsePolicyDecision* decision) {
  // What the view cannot show becomes a download; the page stays.
  if (webkit_response_policy_decision_is_mime_type_supported(decision) ||
      !webkit_response_policy_decision_is_main_frame_main_resource(decision))
    return false;
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return true;
}

// Returning null tells WebKit that no new view exists, so the page's window.open() gets no window.
// The client is still told the address and may act on it in its own way.
GtkWidget* WebViewEvents::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefLifeSpanHandler> handler = HandlerOf(browser, &CefClient::GetLifeSpanHandler);
  if (!handler) return nullptr;
  std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // A clicked link is announced as a new tab, anything else, such as a script's window.open(), as
  // a popup.
  bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  CefPopupFeatures features;
  CefWindowInfo window_info;
  // This and the other locals exist to satisfy the handler's signature. Whatever the handler
  // writes into them is dropped when the function returns.
  CefRefPtr<CefClient> client = browser.GetClient();
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra;
  bool no_script_access = false;
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnBeforePopup(keep, browser.GetMainFrame(), url, Text(webkit_navigation_action_get_frame_name(action)),
                         link ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_POPUP, webkit_navigation_action_is_user_gesture(action),
                         features, window_info, client, settings, extra, &no_script_access);
  // Whatever the answer, no popup view is made.
  return nullptr;
}

// TRUE keeps WebKit from showing its own dialog, FALSE lets it.
gboolean WebViewEvents::OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefJSDialogHandler> handler = HandlerOf(browser, &CefClient::GetJSDialogHandler);
  WebKitScriptDialogType kind = webkit_script_dialog_get_dialog_type(dialog);
  // The question before leaving a page always goes to WebKit's own dialog, even when the client
  // has a dialog handler.
  if (!handler || kind == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  cef_jsdialog_type_t type = kind == WEBKIT_SCRIPT_DIALOG_CONFIRM  ? JSDIALOGTYPE_CONFIRM
                             : kind == WEBKIT_SCRIPT_DIALOG_PROMPT ? JSDIALOGTYPE_PROMPT
                                                                   : JSDIALOGTYPE_ALERT;
  // The default text may be read from a prompt only; WebKit rejects the call for the other kinds.
  std::string prompt = kind == WEBKIT_SCRIPT_DIALOG_PROMPT ? Text(webkit_script_dialog_prompt_get_default_text(dialog)) : "";
  CefRefPtr<JSDialogCallback> callback = new JSDialogCallback(dialog);
  bool suppress = false;
  CefRefPtr<WebViewBrowser> keep(&browser);
  bool handled = handler->OnJSDialog(keep, Text(webkit_web_view_get_uri(view)), type,
                                     Text(webkit_script_dialog_get_message(dialog)), prompt, callback, suppress);
  if (suppress || !handled) {
    // Suppressed: answered at once with WebKit's defaults (confirm false,
    // prompt null). Not handled: WebKit shows its own dialog.
    callback->Disown();
    return suppress ? TRUE : FALSE;
  }
  // The client has taken the dialog and answers it through the callback, possibly after this
  // function has returned.
  return TRUE;
}

// WebKit reports started, perhaps redirected, then committed and finished. Started only updates
// the browser's load state, and a redirect is ignored. The client's load start comes at the
// commit, when the new document has replaced the old one.
void WebViewEvents::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  if (event == WEBKIT_LOAD_STARTED) browser.OnLoadStarted();
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
  CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(browser);
  CefRefPtr<WebViewBrowser> keep(&browser);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // The browser is told before the handler and also without one, so a handler that queries the
    // browser finds the commit already noted.
    browser.OnMainFrameCommitted();
    if (handler) handler->OnLoadStart(keep, browser.GetMainFrame(), TT_EXPLICIT);
    return;
  }
  // OnLoadFinished stands first in the condition because it must run even without a handler.
  // WebKit reports finished after a failure too: a load refused before its commit therefore gives
  // OnLoadError but no OnLoadEnd.
  if (browser.OnLoadFinished() && handler) handler->OnLoadEnd(keep, browser.GetMainFrame(), MainResourceStatus(view));
}

// A refused connection, for example, reaches the client as ERR_CONNECTION_REFUSED with GLib's
// message and the failed address. Without an error object the code is ERR_FAILED and the text
// empty.
gboolean WebViewEvents::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(browser);
  if (handler) {
    CefRefPtr<WebViewBrowser> keep(&browser);
    handler->OnLoadError(keep, browser.GetMainFrame(), ErrorCode(error), Text(error ? error->message : nullptr),
                         Text(uri));
  }
  // WebKit's own error page stays off: the handler decides what to show.
  return TRUE;
}

// Runs when loading begins and again when it ends; the values are read from the browser at that
// moment, since the notification carries none.
void WebViewEvents::OnLoadingChanged(GObject*, GParamSpec*, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefLoadHandler> handler = LoadHandlerOf(browser);
  if (!handler) return;
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnLoadingStateChange(keep, browser.IsLoading(), browser.CanGoBack(), browser.CanGoForward());
}

void WebViewEvents::OnTitleChanged(GObject*, GParamSpec*, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefDisplayHandler> handler = HandlerOf(browser, &CefClient::GetDisplayHandler);
  const char* title = webkit_web_view_get_title(browser.view());
  // The title is null while the page has none, and that is not reported. An empty but present
  // title is.
  if (!handler || !title) return;
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnTitleChange(keep, std::string(title));
}

void WebViewEvents::OnUriChanged(GObject*, GParamSpec*, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  std::string uri = Text(webkit_web_view_get_uri(browser.view()));
  // Empty after the web process died: nothing changed for the page.
  if (uri.empty()) return;
  // Recorded before the handler is looked up, so the browser's address follows the view even when
  // no client listens. Changes within a document, such as history.pushState(), come through here
  // without a new load.
  browser.OnAddressChanged(uri);
  CefRefPtr<CefDisplayHandler> handler = HandlerOf(browser, &CefClient::GetDisplayHandler);
  if (!handler) return;
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnAddressChange(keep, browser.GetMainFrame(), uri);
}

// The model wraps WebKit's own menu, so the handler's edits apply to it directly. If the handler
// removes every item, the count is 0 and the TRUE returned suppresses the menu.
gboolean WebViewEvents::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event,
                                      WebKitHitTestResult* hit, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefContextMenuHandler> handler = HandlerOf(browser, &CefClient::GetContextMenuHandler);
  if (!handler) return FALSE;
  CefRefPtr<MenuModel> model = new MenuModel(menu);
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnBeforeContextMenu(keep, browser.GetMainFrame(), new ContextMenuParams(hit, event), model);
  // The menu belongs to WebKit and may go once this callback is over, while the handler may have
  // kept a reference to the model.
  model->Invalidate();
  // An emptied menu is not shown at all.
  return webkit_context_menu_get_n_items(menu) == 0;
}

gboolean WebViewEvents::OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefDialogHandler> handler = HandlerOf(browser, &CefClient::GetDialogHandler);
  if (!handler) return FALSE;
  // Stays empty when the page accepts any type, as WebKit then gives a null list. Otherwise the
  // entries are MIME types, not file name patterns.
  std::vector<CefString> filters;
  if (const char* const* types = webkit_file_chooser_request_get_mime_types(request))
    for (; *types; ++types) filters.emplace_back(*types);
  // Only the first of the files already selected is offered as the starting path; with none it
  // stays empty.
  CefString default_path;
  if (const char* const* selected = webkit_file_chooser_request_get_selected_files(request))
    if (*selected) default_path = std::string(*selected);
  cef_file_dialog_mode_t mode =
      webkit_file_chooser_request_get_select_multiple(request) ? FILE_DIALOG_OPEN_MULTIPLE : FILE_DIALOG_OPEN;
  CefRefPtr<FileDialogCallback> callback = new FileDialogCallback(request);
  CefRefPtr<WebViewBrowser> keep(&browser);
  // True means that the client will answer the request through the callback.
  if (handler->OnFileDialog(keep, mode, CefString(), default_path, filters, 0, callback)) return TRUE;
  // WebKit shows its own dialog for the same request.
  callback = nullptr;
  return FALSE;
}

void WebViewEvents::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  Browser(self).OnProcessTerminated(reason);
}

void WebViewEvents::OnMouseTarget(WebKitWebView* view, WebKitHitTestResult* hit, guint, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  // The link test comes first, so a link inside editable text shows the hand.
  cef_cursor_type_t type = webkit_hit_test_result_context_is_link(hit)       ? CT_HAND
                           : webkit_hit_test_result_context_is_editable(hit) ? CT_IBEAM
                                                                             : CT_POINTER;
  // Moving from one link to the next changes the target but not the cursor, so the client is not
  // called again. The new cursor is noted even if there is no render handler.
  if (!browser.OnCursorChanged(type)) return;
  CefRefPtr<CefRenderHandler> handler = HandlerOf(browser, &CefClient::GetRenderHandler);
  if (!handler) return;
  CefRefPtr<WebViewBrowser> keep(&browser);
  handler->OnCursorChange(keep, CursorFor(GTK_WIDGET(view), type), type, CefCursorInfo());
}

gboolean WebViewEvents::OnUserMessage(WebKitWebView*, WebKitUserMessage* user_message, gpointer self) {
  return HearUserMessage(Browser(self), user_message);
}

// Sorts a message into the page's opening question, the engine's own messages, and those meant for
// the client. True means handled; false is returned only for a message that cannot be decoded,
// which is then left to WebKit.
bool WebViewEvents::HearUserMessage(WebViewBrowser& browser, WebKitUserMessage* user_message) {
  const char* name = webkit_user_message_get_name(user_message);
  GVariant* parameters = webkit_user_message_get_parameters(user_message);
  // Tested ahead of the engine messages because the reply needs the message object itself, which
  // HandleEngineMessage does not get.
  if (name && std::string(name) == kPageCreated) {
    AnswerConsoleWish(browser, user_message);
    return true;
  }
  if (IsEngineMessage(name)) {
    HandleEngineMessage(browser, name, parameters);
    return true;
  }
  FrameRef ref;
  CefRefPtr<CefProcessMessage> message = DecodeMessage(name, parameters, &ref);
  if (!message) return false;
  CefRefPtr<BrowserFrame> frame(browser.FrameFor(ref));
  // A message from a web process that no longer has the page is dropped, yet counts as handled.
  if (!frame) return true;
  CefRefPtr<WebViewBrowser> keep(&browser);
  if (CefRefPtr<CefClient> client = browser.GetClient())
    client->OnProcessMessageReceived(keep, frame, PID_RENDERER, message);
  return true;
}

// Replies in every case, with false when there is no display handler, so the asking side is not
// left waiting.
void WebViewEvents::AnswerConsoleWish(WebViewBrowser& browser, WebKitUserMessage* question) {
  CefRefPtr<CefDisplayHandler> handler = HandlerOf(browser, &CefClient::GetDisplayHandler);
  const bool wanted = handler && handler->WantsConsoleMessages();
  // A new user message starts with a floating reference. Sinking it makes a full one, which the
  // pointer takes over and releases at the end of the function.
  auto answer = GObjectPtr<WebKitUserMessage>::Adopt(
      WEBKIT_USER_MESSAGE(g_object_ref_sink(webkit_user_message_new(kPageCreated, g_variant_new_boolean(wanted)))));
  webkit_user_message_send_reply(question, answer.get());
}

// Removals and process announcements are dealt with before FrameFor is called, because FrameFor
// makes a frame on first sight: a removal would otherwise create the very frame it is meant to
// forget.
void WebViewEvents::HandleEngineMessage(WebViewBrowser& browser, const char* name, GVariant* parameters) {
  FrameRef ref;
  CefRefPtr<CefProcessMessage> message = DecodeMessage(name, parameters, &ref);
  if (!message) return;
  std::string kind = name;
  if (kind == kFrameRemoved) {
    // The main frame is never dropped this way; the browser replaces it as a whole in
    // ForgetFrames.
    if (!ref.is_main) browser.ForgetFrame(ref.id);
    return;
  }
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (kind == kPageProcess) {
    browser.OnPageProcess(ProcessIdHere(args->GetInt(0), args->GetString(1).ToString()));
    return;
  }
  CefRefPtr<BrowserFrame> frame(browser.FrameFor(ref));
  if (!frame) return;
  CefRefPtr<WebViewBrowser> keep(&browser);
  if (kind == kFrameCommitted) {
    // Set for the main frame as well, and before the load handler runs, so that the handler sees
    // the new address on the frame.
    frame->SetURL(ref.url);
    // The main frame's load start comes from the view itself.
    if (CefRefPtr<CefLoadHandler> handler = ref.is_main ? nullptr : LoadHandlerOf(browser))
      handler->OnLoadStart(keep, frame, TT_LINK);
  } else if (kind == kFrameLoaded) {
    // The status is the message's first argument. The main frame's end comes from OnLoadChanged,
    // and reporting it here too would give the client two.
    if (CefRefPtr<CefLoadHandler> handler = ref.is_main ? nullptr : LoadHandlerOf(browser))
      handler->OnLoadEnd(keep, frame, args->GetInt(0));
  } else if (kind == kConsoleMessage) {
    CefRefPtr<CefDisplayHandler> handler = HandlerOf(browser, &CefClient::GetDisplayHandler);
    auto level = static_cast<cef_log_severity_t>(args->GetInt(0));
    if (!handler || !handler->OnConsoleMessage(keep, level, args->GetString(1), args->GetString(2), args->GetInt(3)))
      LogEngine("CONSOLE", args->GetString(1).ToString() + " (" + args->GetString(2).ToString() + ":" +
                               std::to_string(args->GetInt(3)) + ")");
  }
}

// Runs when the page closes itself, for instance by window.close(). If DoClose answers true, the
// client takes over the closing and nothing more happens here; otherwise, or without a handler,
// the browser is closed by force.
void WebViewEvents::OnClose(WebKitWebView*, gpointer self) {
  WebViewBrowser& browser = Browser(self);
  CefRefPtr<CefLifeSpanHandler> handler = HandlerOf(browser, &CefClient::GetLifeSpanHandler);
  CefRefPtr<WebViewBrowser> keep(&browser);
  if (handler && handler->DoClose(keep)) return;
  browser.CloseBrowser(true);
}

// The tracker has to be attached before the signals are connected, as their callbacks read it
// without a test. They get no user data and find the tracker through the download itself.
void WebViewEvents::OnDownloadStarted(WebViewBrowser& browser, WebKitDownload* download) {
  auto* tracker = new DownloadTracker{&browser, g_next_download_id++, std::string(), DownloadItem::State::kRunning};
  // The tracker lives as long as the download does.
  g_object_set_data_full(G_OBJECT(download), kTrackerKey, tracker,
                         [](gpointer data) { delete static_cast<DownloadTracker*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(&OnDecideDestination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(&OnReceivedData), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&OnDownloadFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(&OnDownloadFinished), nullptr);
}

}  // namespace engine
