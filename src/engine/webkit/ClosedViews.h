#pragma once

#include <glib-object.h>

#include <list>

#include "engine/webkit/GObjectPtr.h"

namespace engine {

// The views of closed browsers, kept until WebKit can no longer reach them.
//
// A page asks its web process for some answers (a presentation update, a
// forced repaint) through callbacks that, when the answer comes, reach the
// view's widget through the page. WebKitGTK checks that the page is still
// alive, not that its view is: a page kept alive past its view by another
// outstanding answer sends the callback to a widget that is gone, and the
// browser process crashes. Every such answer comes, or is cancelled, by the
// time the page's web process has ended. So a closed view is released once
// its process has ended, after a grace period for the cancellations to run.
// A process may serve live views too (one process per site), and then ends
// only with the session: every view is therefore released after a fixed time
// at the latest, by which its page's outstanding answers have come. A view
// whose process is unknown waits for that time.
// UI thread only.
class ClosedViews {
 public:
  struct Delays {
    int after_process_end_ms = 1000;
    int without_process_ms = 10000;
  };

  ClosedViews() = default;
  explicit ClosedViews(Delays delays) : delays_(delays) {}
  // Releases every view still kept.
  ~ClosedViews();
  ClosedViews(const ClosedViews&) = delete;
  ClosedViews& operator=(const ClosedViews&) = delete;

  // Keeps a reference to |view| until the web process |pid| has ended, for
  // the fixed time at most. A process that cannot be watched (0: unknown)
  // is waited for the fixed time.
  void Keep(GObject* view, int pid);
  size_t size() const { return kept_.size(); }

 private:
  struct Kept {
    ClosedViews* owner;
    GObjectPtr<GObject> view;
    int pidfd = -1;
    guint source = 0;    // the process watch, then the grace period
    guint deadline = 0;  // the fixed time
  };
  static gboolean OnProcessEnded(gint fd, GIOCondition, gpointer kept);
  static gboolean OnRelease(gpointer kept);
  static gboolean OnDeadline(gpointer kept);
  void ReleaseAfter(Kept& kept, int delay_ms);
  void Release(Kept* kept);
  static void Clear(Kept& kept);

  Delays delays_;
  std::list<Kept> kept_;
};

}  // namespace engine
