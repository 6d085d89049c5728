/*
 * Moves and resizes a web view, and its window where needed, as page content enters and leaves
 * full screen. WebKit's signals drive it: entering starts watching the window's allocations and
 * gives the view the whole window area after them, leaving puts the view back at the host's
 * bounds. Both directions go through PlaceView, which adapts to the kind of container the view is
 * in.
 */
#include "engine/webkit/ViewFullscreen.h"

#include <gdk/gdkx.h>

#include "engine/EngineLog.h"

namespace engine {

ViewFullscreen::ViewFullscreen(WebKitWebView* view) : view_(view) {
  enter_handler_ = g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&ViewFullscreen::OnEnter), this);
  leave_handler_ = g_signal_connect(view, "leave-fullscreen", G_CALLBACK(&ViewFullscreen::OnLeave), this);
}

ViewFullscreen::~ViewFullscreen() {
  g_signal_handler_disconnect(view_, enter_handler_);
  g_signal_handler_disconnect(view_, leave_handler_);
  if (window_ && allocate_handler_) g_signal_handler_disconnect(window_, allocate_handler_);
  if (fill_source_) g_source_remove(fill_source_);
}

void ViewFullscreen::SetHostBounds(const GdkRectangle& bounds) {
  host_bounds_ = bounds;
  // While full screen the bounds are only stored: a host that sets 1000 x 700 at (8, 32) sees them
  // applied by Leave.
  if (!active_) PlaceView(bounds);
}

gboolean ViewFullscreen::OnEnter(WebKitWebView*, gpointer self) {
  static_cast<ViewFullscreen*>(self)->Enter();
  return FALSE;  // WebKit goes on: the element fills the view, the window goes full screen
}

gboolean ViewFullscreen::OnLeave(WebKitWebView*, gpointer self) {
  static_cast<ViewFullscreen*>(self)->Leave();
  return FALSE;
}

void ViewFullscreen::Enter() {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // A repeated enter signal is ignored, and so is a view in no window, since the toplevel of such
  // a widget is not a GtkWindow.
  if (active_ || !GTK_IS_WINDOW(toplevel)) return;
  active_ = true;
  window_ = toplevel;
  allocate_handler_ =
      g_signal_connect(window_, "size-allocate", G_CALLBACK(&ViewFullscreen::OnWindowAllocated), this);
  GdkScreen* screen = gtk_widget_get_screen(window_);
  // The X11 test comes first because the hint query is only valid for an X11 screen; on other
  // backends by_hand_ is false.
  by_hand_ = GDK_IS_X11_SCREEN(screen) &&
             !gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  if (by_hand_) CoverMonitorByHand();
  // Uses the allocation the window has now; when the window grows later, OnWindowAllocated fills
  // it again.
  FillWindow();
  LogEngine("INFO", "Page content entered full screen");
}

void ViewFullscreen::Leave() {
  if (!active_) return;
  active_ = false;
  if (window_ && allocate_handler_) g_signal_handler_disconnect(window_, allocate_handler_);
  allocate_handler_ = 0;
  // Needs window_, so it comes before the pointer is cleared.
  if (by_hand_) RestoreWindowByHand();
  window_ = nullptr;
  PlaceView(host_bounds_);
  LogEngine("INFO", "Page content left full screen");
}

void ViewFullscreen::OnWindowAllocated(GtkWidget*, GdkRectangle*, gpointer data) {
  // A new size request inside the window's own allocation would wait for
  // the next one: placed right after it instead.
  auto* self = static_cast<ViewFullscreen*>(data);
  // One pending fill is enough for several allocations, as it reads the window's size when it
  // runs. If Leave comes first, FillWindow finds active_ false and does nothing.
  if (self->fill_source_) return;
  self->fill_source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer data) -> gboolean {
    auto* self = static_cast<ViewFullscreen*>(data);
    self->fill_source_ = 0;
    self->FillWindow();
    return G_SOURCE_REMOVE;
  }, self, nullptr);
}

void ViewFullscreen::FillWindow() {
  if (!active_ || !window_) return;
  GdkRectangle all{0, 0, gtk_widget_get_allocated_width(window_), gtk_widget_get_allocated_height(window_)};
  PlaceView(all);
}

void ViewFullscreen::PlaceView(const GdkRectangle& bounds) {
  GtkWidget* widget = GTK_WIDGET(view_);
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent && GTK_IS_FIXED(parent)) {
    gtk_fixed_move(GTK_FIXED(parent), widget, bounds.x, bounds.y);
  } else if (parent && GTK_IS_LAYOUT(parent)) {
    gtk_layout_move(GTK_LAYOUT(parent), widget, bounds.x, bounds.y);
  } else if (parent && GTK_IS_OVERLAY(parent)) {
    // An overlay has no child coordinates: with start alignment the margins act as x and y, so
    // bounds at (8, 32) become a start margin of 8 and a top margin of 32.
    gtk_widget_set_halign(widget, GTK_ALIGN_START);
    gtk_widget_set_valign(widget, GTK_ALIGN_START);
    gtk_widget_set_margin_start(widget, bounds.x);
    gtk_widget_set_margin_top(widget, bounds.y);
  }
  bool empty = bounds.width <= 0 || bounds.height <= 0;
  gtk_widget_set_size_request(widget, empty ? 0 : bounds.width, empty ? 0 : bounds.height);
  // GTK still gives a 0 x 0 child a pixel; an empty view is kept unmapped so
  // it draws nothing and takes no input.
  gtk_widget_set_child_visible(widget, !empty);
}

void ViewFullscreen::CoverMonitorByHand() {
  GtkWindow* window = GTK_WINDOW(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (!gdk_window) return;
  // Position and size are saved before the move, while they are still those to return to.
  gtk_window_get_position(window, &saved_window_.x, &saved_window_.y);
  gtk_window_get_size(window, &saved_window_.width, &saved_window_.height);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk_window);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return;
  gtk_window_move(window, area.x, area.y);
  gtk_window_resize(window, area.width, area.height);
}

void ViewFullscreen::RestoreWindowByHand() {
  // A width of 0 is the initial value: no window size has been saved, so there is nothing to put
  // back.
  if (!window_ || saved_window_.width <= 0) return;
  gtk_window_move(GTK_WINDOW(window_), saved_window_.x, saved_window_.y);
  gtk_window_resize(GTK_WINDOW(window_), saved_window_.width, saved_window_.height);
}

}  // namespace engine
