#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/webkit/GObjectPtr.h"

namespace engine {

// A view made ahead of its browser, with its web process started, so that
// the next browser only has to navigate. WebKitGTK has no process
// prewarming of its own: a view of our own whose empty page has been sent
// a message is the way to have a web process (and the render half in it)
// ready. WebKit keeps that process for the view's first page, whatever its
// site.
//
// Until a browser takes it, the view is in no window (never mapped, never
// focused) and what its render half says (the page's creation, its process)
// is held, to be heard by the browser in order as if it had been there from
// the start. A spare whose process ends is of no use and says so. UI thread
// only.
class SpareView {
 public:
  // Takes |view| (a fresh view, in no container, that has loaded nothing)
  // and starts its web process.
  explicit SpareView(WebKitWebView* view);
  // Destroys the view unless a browser took it.
  ~SpareView();
  SpareView(const SpareView&) = delete;
  SpareView& operator=(const SpareView&) = delete;

  // Its web process has not ended (it may still be starting): a browser may
  // take the view, and gains whatever of the start is done.
  bool usable() const { return !ended_; }
  // The page is in its process: the render half has announced it.
  bool ready() const { return pid_ != 0 && !ended_; }
  // The spare's web process as its render half announced it; 0 until then.
  int pid() const { return pid_; }
  WebKitWebView* view() const { return view_.get(); }

  // A browser takes the view over: from now on the spare no longer owns it,
  // but keeps holding its messages until HandOver.
  GObjectPtr<WebKitWebView> Take();
  // Gives every message held so far to |deliver|, in order, and stops
  // holding (the browser's own handler hears the next ones).
  void HandOver(const std::function<void(WebKitUserMessage*)>& deliver);

 private:
  static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  static void OnAnswered(GObject* view, GAsyncResult* result, gpointer);
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  void Disconnect();

  GObjectPtr<WebKitWebView> view_;
  bool taken_ = false;
  bool ended_ = false;
  int pid_ = 0;
  std::vector<GObjectPtr<WebKitUserMessage>> held_;
  gulong handlers_[2] = {};
};

}  // namespace engine
