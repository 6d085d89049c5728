// Screen-wide services of the window layer: GTK start-up, monitors, the
// window-manager and compositor checks, the pointer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>


#include "platform/UiInit.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"

namespace platform {

namespace {

Rect ToRect(const GdkRectangle& r) { return Rect{r.x, r.y, r.x + r.width, r.y + r.height}; }

GdkMonitor* MonitorOf(WindowHandle window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  // No valid window means the primary monitor, or the first one where none is marked primary.
  if (!IsWindow(window)) return gdk_display_get_primary_monitor(display) ?: gdk_display_get_monitor(display, 0);
  // By our own rectangle: a hidden window still has one, and it is current
  // even before the X server has confirmed a move.
  Rect r = window->GetRestoreRect();
  // The restore rectangle may lie on another monitor than the one a maximised window fills.
  if (window->IsMaximized()) r = window->GetWindowRect();
  // The centre decides for a window that spans two monitors.
  return gdk_display_get_monitor_at_point(display, r.left + r.Width() / 2, r.top + r.Height() / 2);
}

// The EWMH check: the root's _NET_SUPPORTING_WM_CHECK names a window that
// names itself the same way while a manager runs.
::Window SupportingWmWindow(Display* xdisplay, ::Window window, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window result = None;
  // Asks for a single 32-bit item. Xlib hands such items over as longs, which is why the data can
  // be read as a ::Window.
  if (XGetWindowProperty(xdisplay, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data) {
    result = *reinterpret_cast<::Window*>(data);
  }
  // Xlib may return a buffer even when the checks above reject it, so it is freed on either path.
  if (data) XFree(data);
  return result;
}

}  // namespace

bool InitializeUi() { return EnsureUiInitialized(); }

// The area without panels and docks; an empty rectangle when there is no monitor.
Rect GetMonitorWorkArea(WindowHandle window) {
  GdkMonitor* monitor = MonitorOf(window);
  if (!monitor) return Rect{};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return ToRect(area);
}

Rect GetMonitorRect(WindowHandle window) {
  GdkMonitor* monitor = MonitorOf(window);
  if (!monitor) return Rect{};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return ToRect(area);
}

// A null handle is not a window, so MonitorOf falls back to the primary monitor.
Rect GetPrimaryWorkArea() { return GetMonitorWorkArea(nullptr); }

// Index of the monitor that contains the point, or else the nearest one; -1 if the list has no
// usable rectangle.
int MonitorIndexAt(const std::vector<Rect>& monitors, Point point) {
  // Squared distance from the point to each rectangle, 0 inside it; in
  // double, since gaps across the whole int range square beyond 64 bits.
  auto gap = [](int value, int low, int high) -> double {
    if (value < low) return static_cast<double>(low) - value;
    // The high edge is exclusive, so the first pixel beyond it is 1 away: 1920 against a right
    // edge of 1920 gives 1, not 0.
    if (value >= high) return static_cast<double>(value) - high + 1;
    return 0;
  };
  int best = -1;
  double best_distance = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const Rect& r = monitors[i];
    // An empty rectangle cannot show anything and must not win by being close.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const double dx = gap(point.x, r.left, r.right);
    const double dy = gap(point.y, r.top, r.bottom);
    const double distance = dx * dx + dy * dy;
    // The strict comparison lets the earlier monitor win a tie, as with mirrored screens.
    if (best < 0 || distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Picks by full geometry and then returns the work area, so a point on a panel still finds its own
// monitor.
Rect GetWorkAreaAt(Point screen_point) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return Rect{};
  const int count = gdk_display_get_n_monitors(display);
  std::vector<Rect> monitors;
  for (int i = 0; i < count; ++i) {
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geometry);
    // One entry per monitor, in display order, keeps the index from MonitorIndexAt valid for the
    // display.
    monitors.push_back(ToRect(geometry));
  }
  const int index = MonitorIndexAt(monitors, screen_point);
  if (index < 0) return GetPrimaryWorkArea();
  GdkRectangle area{};
  gdk_monitor_get_workarea(gdk_display_get_monitor(display, index), &area);
  return ToRect(area);
}

bool IsPrimaryMonitor(WindowHandle window) {
  GdkMonitor* monitor = MonitorOf(window);
  return monitor && (gdk_monitor_is_primary(monitor) ||
                     monitor == gdk_display_get_monitor(gdk_monitor_get_display(monitor), 0));
}

int GetDisplayScale() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 1;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  // At least 1, so callers can multiply or divide by it.
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Asks the X server on every call, so a manager that starts or quits while the program runs is
// noticed. Displays other than X11 count as having none.
bool HasWindowManager() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom atom = XInternAtom(xdisplay, "_NET_SUPPORTING_WM_CHECK", False);
  // The property can outlive its manager and name a window that is gone. Reading from that raises
  // an X error, which would end the program without the trap.
  gdk_x11_display_error_trap_push(display);
  ::Window check = SupportingWmWindow(xdisplay, DefaultRootWindow(xdisplay), atom);
  // The named window must point back to itself; a stale id left on the root fails this test.
  bool running = check != None && SupportingWmWindow(xdisplay, check, atom) == check;
  gdk_x11_display_error_trap_pop_ignored(display);
  return running;
}

// The rectangle as GDK has it, rather than the window's own record; empty for a window that is
// hidden or not yet realised.
Rect GetServerWindowRect(WindowHandle window) {
  if (!IsWindow(window)) return Rect{};
  GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->TopLevelWidget()));
  if (!gdk || !gdk_window_is_visible(gdk)) return Rect{};
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  return Rect{x, y, x + gdk_window_get_width(gdk), y + gdk_window_get_height(gdk)};
}

bool IsCompositingScreen() {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && gdk_screen_is_composited(screen);
}

Point GetCursorPos() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return Point{};
  int x = 0, y = 0;
  gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
  return Point{x, y};
}

unsigned GetDoubleClickTime() {
  int ms = 400;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-double-click-time", &ms, nullptr);
  // 400 ms stands in when there are no settings or the value is not positive; IsDoubleClick
  // compares against the result.
  return ms > 0 ? static_cast<unsigned>(ms) : 400u;
}

}  // namespace platform
