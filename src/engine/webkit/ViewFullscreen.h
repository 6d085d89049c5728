#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace engine {

// Full screen for content of a view that fills only part of its window (the
// game window's title bar and edges are painted around it). While a page
// element is full screen the view covers the whole window and the window the
// whole monitor; when the page leaves full screen (Escape, or the page's own
// request) the view and the window are as before. UI thread only.
class ViewFullscreen {
 public:
  explicit ViewFullscreen(WebKitWebView* view);
  ~ViewFullscreen();
  ViewFullscreen(const ViewFullscreen&) = delete;
  ViewFullscreen& operator=(const ViewFullscreen&) = delete;

  bool active() const { return active_; }
  // The place the host gives the view; kept while full screen and applied
  // when it ends.
  void SetHostBounds(const GdkRectangle& bounds);
  const GdkRectangle& host_bounds() const { return host_bounds_; }

 private:
  static gboolean OnEnter(WebKitWebView* view, gpointer self);
  static gboolean OnLeave(WebKitWebView* view, gpointer self);
  static void OnWindowAllocated(GtkWidget* window, GdkRectangle* allocation, gpointer self);
  void Enter();
  void Leave();
  void FillWindow();
  void PlaceView(const GdkRectangle& bounds);
  // Without a window manager nobody acts on the full-screen request: the
  // window is moved over the monitor by hand, and put back after.
  void CoverMonitorByHand();
  void RestoreWindowByHand();

  WebKitWebView* view_;  // not owned; outlives this
  GtkWidget* window_ = nullptr;
  GdkRectangle host_bounds_{0, 0, 0, 0};
  GdkRectangle saved_window_{0, 0, 0, 0};
  bool active_ = false;
  bool by_hand_ = false;
  gulong enter_handler_ = 0, leave_handler_ = 0, allocate_handler_ = 0;
  guint fill_source_ = 0;
};

}  // namespace engine
