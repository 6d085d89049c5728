/*
 * Follows the web process behind a view through two inputs: calls reporting its start, commits and
 * end, and a timer that judges whether it still responds. Each tick sends a ping and combines the
 * age of the oldest unanswered one with WebKit's own flag; lasting silence leads to termination. A
 * serial number ties answers to the current process and dialog state, so stale ones change nothing
 * but the count of pings in flight. The view's object data leads an asynchronous answer back to
 * the watch, or to nothing once it is gone.
 */
#include "engine/webkit/WebProcessWatch.h"

#include "engine/EngineLog.h"
#include "engine/webkit/MessageCodec.h"

namespace engine {
namespace {

// The view's data key under which a ping's answer finds the watch; cleared
// when the watch goes, so that a late answer finds nothing.
constexpr char kWatchKey[] = "kestrune-process-watch";

const char* ReasonText(WebKitWebProcessTerminationReason reason, bool hung) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    default:
      return hung ? "hung and was terminated" : "was terminated";
  }
}

cef_termination_status_t StatusOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return TS_PROCESS_CRASHED;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return TS_PROCESS_OOM;
    default:
      return TS_PROCESS_WAS_KILLED;
  }
}

}  // namespace

WebProcessWatch::WebProcessWatch(WebKitWebView* view, int browser_id)
    : view_(GObjectPtr<WebKitWebView>::Retain(view)), browser_id_(browser_id) {
  g_object_set_data(G_OBJECT(view), kWatchKey, this);
  tick_source_ = g_timeout_add(kTickMs, &WebProcessWatch::OnTick, this);
  // Connected before anyone who could stop the emission by handling it.
  dialog_handlers_[0] = g_signal_connect(view, "script-dialog", G_CALLBACK(&WebProcessWatch::OnDialog), this);
  dialog_handlers_[1] = g_signal_connect(view, "print", G_CALLBACK(&WebProcessWatch::OnDialog), this);
}

// The timer and signal handlers hold a raw pointer to this object, so they must go with it. The
// view outlives these calls because view_ holds a reference.
WebProcessWatch::~WebProcessWatch() {
  g_source_remove(tick_source_);
  for (gulong handler : dialog_handlers_) g_signal_handler_disconnect(view_.get(), handler);
  g_object_set_data(G_OBJECT(view_.get()), kWatchKey, nullptr);
}

// Resets everything learned about the previous process but leaves ended_ alone, so that the first
// commit after a termination is logged as a recovery.
void WebProcessWatch::Started(int pid) {
  pid_ = pid;
  announce_ = true;
  ForgetPings();
  dialog_open_ = false;
  unresponsive_since_ = 0;
}

// Raising the serial disowns pings in flight without cancelling them; their callbacks still run
// and lower pings_out_.
void WebProcessWatch::ForgetPings() {
  ++ping_serial_;
  unanswered_since_ = 0;
}

gboolean WebProcessWatch::OnDialog(WebKitWebView*, gpointer, gpointer self) {
  static_cast<WebProcessWatch*>(self)->DialogOpened();
  return FALSE;  // shown by whoever shows it
}

void WebProcessWatch::DialogOpened() {
  // An answer to a ping sent before the dialog may still be on its way;
  // only one sent after it says that the dialog is closed.
  ForgetPings();
  dialog_open_ = true;
  unresponsive_since_ = 0;
  // Sent under the new serial, this is the ping whose answer lifts the pause.
  SendPing(g_get_monotonic_time());
}

void WebProcessWatch::Committed(const std::string& url) {
  const std::string where = url + " in web process " + std::to_string(pid_);
  if (ended_) {
    LogEngine("INFO", "Browser " + std::to_string(browser_id_) + " recovered: " + where);
  } else if (announce_) {
    LogEngine("INFO", "Browser " + std::to_string(browser_id_) + " shows " + where);
  }
  ended_ = false;
  announce_ = false;
}

cef_termination_status_t WebProcessWatch::Ended(WebKitWebProcessTerminationReason reason,
                                                const std::string& address) {
  // The exchange comes first so that the flag is cleared whatever the reason; a crash that
  // overtakes our termination is then logged as a crash.
  const bool hung = std::exchange(terminating_hung_, false) && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  LogEngine("WARNING", "Web process " + std::to_string(pid_) + " of browser " + std::to_string(browser_id_) + " " +
                           ReasonText(reason, hung) + "; last address " + (address.empty() ? "none" : address));
  pid_ = 0;
  ended_ = true;
  announce_ = false;
  ForgetPings();
  dialog_open_ = false;
  unresponsive_since_ = 0;
  return StatusOf(reason);
}

gboolean WebProcessWatch::OnTick(gpointer self) {
  static_cast<WebProcessWatch*>(self)->Tick();
  return G_SOURCE_CONTINUE;
}

void WebProcessWatch::Tick() {
  // Only a process that serves a page the player can see is judged.
  if (pid_ == 0 || !ViewShown()) {
    unresponsive_since_ = 0;
    return;
  }
  if (dialog_open_) {
    unresponsive_since_ = 0;
    return;
  }
  const gint64 now = g_get_monotonic_time();
  // Must precede the test below: it sets unanswered_since_ when that is 0, and a zero there would
  // make the ping's age the whole monotonic clock reading.
  SendPing(now);
  const bool unresponsive = !webkit_web_view_get_is_web_process_responsive(view_.get()) ||
                            now - unanswered_since_ >= gint64{kPingTimeoutMs} * 1000;
  if (!unresponsive) {
    unresponsive_since_ = 0;
    return;
  }
  // With no answer to a ping sent at second 0 and WebKit's flag still good, this is set at about
  // second 3 and termination follows at about second 13. One responsive tick starts the count
  // over.
  if (unresponsive_since_ == 0) unresponsive_since_ = now;
  if (now - unresponsive_since_ >= gint64{kHangLimitMs} * 1000) TerminateHung();
}

bool WebProcessWatch::ViewShown() const {
  GtkWidget* widget = GTK_WIDGET(view_.get());
  if (!gtk_widget_is_drawable(widget)) return false;
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // A view with a side of one pixel or less shows the player nothing, even if GTK calls it
  // drawable.
  if (allocation.width <= 1 || allocation.height <= 1) return false;
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  return window && !(gdk_window_get_state(window) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN));
}

void WebProcessWatch::SendPing(gint64 now) {
  // Later pings keep the earlier time; otherwise a ping every second would never let the age reach
  // the three-second timeout.
  if (unanswered_since_ == 0) unanswered_since_ = now;
  ++pings_out_;
  WebKitUserMessage* ping = webkit_user_message_new(kProcessPing, nullptr);
  webkit_web_view_send_message_to_page(view_.get(), ping, nullptr, &WebProcessWatch::OnPingAnswered,
                                       GUINT_TO_POINTER(ping_serial_));
}

void WebProcessWatch::OnPingAnswered(GObject* view, GAsyncResult* result, gpointer serial) {
  GError* error = nullptr;
  WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (answer) g_object_unref(answer);
  // "Unhandled" also comes from the web process's main thread: a process
  // without the render half (its module failed to load) is alive too.
  const bool answered =
      answer || g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR, WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE);
  g_clear_error(&error);
  // Looked up through the view rather than passed as user data, because the watch may have been
  // destroyed while the ping was out.
  auto* watch = static_cast<WebProcessWatch*>(g_object_get_data(view, kWatchKey));
  // Counted before the serial is checked, since failed and outdated pings have come back too.
  if (watch) --watch->pings_out_;
  if (!watch || !answered || GPOINTER_TO_UINT(serial) != watch->ping_serial_) return;
  watch->unanswered_since_ = 0;
  watch->dialog_open_ = false;
}

void WebProcessWatch::TerminateHung() {
  LogEngine("WARNING", "Web process " + std::to_string(pid_) + " of browser " + std::to_string(browser_id_) +
                           " has not responded for " + std::to_string(kHangLimitMs / 1000) + " s: terminating it");
  // Set before the call so that Ended can tell this termination from others, even if the signal
  // arrives during the call.
  terminating_hung_ = true;
  // Gives the process a full new limit before another attempt.
  unresponsive_since_ = 0;
  webkit_web_view_terminate_web_process(view_.get());
}

}  // namespace engine
