#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "engine/CefTypes.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {

// The web process behind one view, as the browser process follows it: which
// process serves the page (the render half announces it), when it ends, and
// whether it hangs. Writes each start, end and recovery to the engine log.
// UI thread only.
//
// A hang: while the view is shown, the process stays unresponsive for
// kHangLimit on end. WebKit's own responsiveness flag changes only around
// keyboard input, so a page stuck in a script loop that nobody types into
// would never count; the watch therefore also pings the render half, which
// answers from the web process's main thread. A ping unanswered for
// kPingTimeout counts as unresponsive, like WebKit's flag. A hung process is
// terminated; its end is then reported like a crash.
//
// A ping goes out on every tick, so that one answer lost on the way (a page
// moved into another process's back/forward cache) costs nothing: the next
// answer counts. Answers of pings sent to an earlier process count for
// nothing. While the page shows a dialog (script dialogs, before-unload,
// print) its process waits for the player inside a synchronous call and
// cannot answer: the watch pauses from the dialog's start until the process
// answers the one ping sent as the dialog opened, and sends no other
// meanwhile (they would only pile up in the waiting process).
class WebProcessWatch {
 public:
  static constexpr int kTickMs = 1000;
  static constexpr int kPingTimeoutMs = 3000;
  static constexpr int kHangLimitMs = 10000;

  WebProcessWatch(WebKitWebView* view, int browser_id);
  ~WebProcessWatch();
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  // The render half announced the page's process (its process id).
  void Started(int pid);
  // The main frame committed |url| in the current process.
  void Committed(const std::string& url);
  // The process ended for |reason|; |address| is the page's last committed
  // address. Returns the status the client hears.
  cef_termination_status_t Ended(WebKitWebProcessTerminationReason reason, const std::string& address);

  // 0 while no process is known.
  int pid() const { return pid_; }
  // The process ended and no page has been committed since.
  bool ended() const { return ended_; }
  // Pings sent whose answer (or failure) has not come yet.
  int unanswered_pings() const { return pings_out_; }

 private:
  static gboolean OnTick(gpointer self);
  static void OnPingAnswered(GObject* view, GAsyncResult* result, gpointer serial);
  static gboolean OnDialog(WebKitWebView*, gpointer, gpointer self);
  void Tick();
  // Answers of pings sent so far no longer count.
  void ForgetPings();
  void DialogOpened();
  bool ViewShown() const;
  void SendPing(gint64 now);
  void TerminateHung();

  GObjectPtr<WebKitWebView> view_;
  int browser_id_;
  int pid_ = 0;
  bool ended_ = false;
  bool announce_ = false;         // the next commit is the first of this process
  bool terminating_hung_ = false;  // our own termination of a hung process
  guint tick_source_ = 0;
  gulong dialog_handlers_[2] = {};
  guint ping_serial_ = 0;          // pings of an earlier serial answer nothing
  gint64 unanswered_since_ = 0;    // the first ping since the last answer; 0: none
  int pings_out_ = 0;              // sent, not come back
  bool dialog_open_ = false;       // paused until a ping of this serial is answered
  gint64 unresponsive_since_ = 0;  // 0: responsive (or not shown)
};

}  // namespace engine
