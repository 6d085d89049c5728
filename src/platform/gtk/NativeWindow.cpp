/*
 * Gives a GTK top-level the behaviour of a Win32 window. Requests change the window's own record
 * (rect_, state_, visible_) and report it through SendMessage(), which asks the delegate first and
 * falls back to DefWindowProc(). That record may run ahead of the X server, so pending_geometry_
 * tells late echoes from real changes. With a window manager, maximising and its like only send a
 * request and wait for the event; without one the new state is set here at once. A message handler
 * may destroy the window, which is why many methods test destroyed_ after sending.
 */
#include "platform/gtk/NativeWindow.h"

#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/window/WindowApi.h"
#include "platform/window/WindowIcon.h"
#include "platform/window/WindowRegistry.h"

namespace platform {

namespace {

// Built on first use, so registration does not depend on the order in which static objects are
// initialised.
std::map<std::u16string, uint32_t>& WindowClasses() {
  static std::map<std::u16string, uint32_t> classes;
  return classes;
}

GdkWindow* GdkOf(GtkWidget* widget) { return widget ? gtk_widget_get_window(widget) : nullptr; }

// Handed to GLib with a timer source and freed by that source's destroy callback, so no other code
// may delete it.
struct TimerData {
  NativeWindow* window;
  uintptr_t id;
};

}  // namespace

bool RegisterWindowClass(const std::u16string& name, uint32_t class_style) {
  if (name.empty()) return false;
  // emplace() keeps an existing entry: registering a name twice returns true, but the first class
  // style stays in force.
  WindowClasses().emplace(name, class_style);
  return true;
}

WindowHandle NativeWindow::Create(WindowDelegate* delegate, const WindowCreateParams& params) {
  auto found = WindowClasses().find(params.class_name);
  if (!delegate || found == WindowClasses().end() || !InitializeUi()) return nullptr;
  auto* window = new NativeWindow(delegate, params, found->second);
  WindowRegistry::Add(window);
  window->BuildWidgets();
  window->ApplyGeometry(window->rect_, true, true);
  LRESULT created = window->SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&params));
  // The handler may have called Destroy() itself instead of answering -1; the call below then
  // returns at once because destroying_ is already set.
  if (created == -1 || window->destroying_) {
    window->Destroy();
    return nullptr;
  }
  // The limits are asked for only after WM_CREATE, when the delegate has had its chance to set
  // itself up, and before the window is maximised or shown.
  window->UpdateSizeLimits();
  if (params.style & WS_MAXIMIZE) window->Maximize();
  if (params.style & WS_VISIBLE) window->SetVisible(true, true);
  return window;
}

// The visible, maximise and minimise bits are stripped from style_ because visible_ and state_
// hold those facts. Create() acts on the visible and maximise bits from the untouched params. An
// owner that is not a live window is dropped.
NativeWindow::NativeWindow(WindowDelegate* delegate, const WindowCreateParams& params, uint32_t class_style)
    : delegate_(delegate),
      owner_(IsWindow(params.owner) ? params.owner : nullptr),
      class_name_(params.class_name),
      title_(params.title),
      class_style_(class_style),
      style_(params.style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE)),
      ex_style_(params.ex_style),
      rect_(params.rect),
      restore_rect_(params.rect) {}

// Runs after Destroy(), which has already emptied the timer map and cancelled the hover timer, so
// normally only the region is left to free.
NativeWindow::~NativeWindow() {
  for (auto& [id, source] : timers_) g_source_remove(source);
  if (hover_source_) g_source_remove(hover_source_);
  if (region_) cairo_region_destroy(region_);
}

void NativeWindow::DeleteSoon(NativeWindow* window) {
  // The window may be deleted from inside one of its own signal handlers;
  // the object goes on the next loop turn, when no handler of it runs.
  window->delete_source_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<NativeWindow*>(data);
        self->delete_source_ = 0;
        delete self;
        return G_SOURCE_REMOVE;
      },
      window);
}

void NativeWindow::BuildWidgets() {
  SetDefaultWindowIcon(GetProgramFolder());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK holds the first reference to a top-level itself. The extra one keeps the widget's memory
  // valid after gtk_widget_destroy(), until this object is deleted.
  window_ = GObjectPtr<GtkWidget>::Ref(window);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(title_).c_str());
  if (ex_style_ & WS_EX_TOOLWINDOW) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  if (ex_style_ & WS_EX_TOPMOST) gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  // Per-pixel alpha needs both an RGBA visual and a running compositor. The visual has to be
  // chosen before the window is realized below, since a GdkWindow cannot change its visual.
  if (IsLayered()) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(window, visual);
      alpha_channel_ = true;
    }
  }
  if (owner_) gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner_->window_.get()));

  overlay_ = gtk_overlay_new();
  drawing_area_ = gtk_drawing_area_new();
  gtk_widget_set_can_focus(drawing_area_, TRUE);
  gtk_widget_add_events(drawing_area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                           GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK |
                                           GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(overlay_), drawing_area_);
  fixed_ = gtk_fixed_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), fixed_);
  // Without pass-through the fixed container would take the mouse events over its empty parts, and
  // the drawing area beneath would not see them.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), fixed_, TRUE);
  gtk_container_add(GTK_CONTAINER(window), overlay_);
  gtk_widget_show_all(overlay_);
  gtk_widget_grab_focus(drawing_area_);

  ConnectSignals();
  // Realizing creates the top-level's GdkWindow before the first show, so z-order requests already
  // work while the window is hidden.
  gtk_widget_realize(window);
  InstallEventPreview();
  MarkPreviewTarget(true);
  im_context_ = GObjectPtr<GtkIMContext>::Adopt(gtk_im_multicontext_new());
  gtk_im_context_set_client_window(im_context_.get(), GdkOf(drawing_area_));
  ConnectImeSignals();
}

void* NativeWindow::ContainerWidget() const { return fixed_; }
void* NativeWindow::TopLevelWidget() const { return window_.get(); }

void NativeWindow::AddChildView(void* gtk_widget, const Rect& rect) {
  auto* widget = static_cast<GtkWidget*>(gtk_widget);
  gtk_fixed_put(GTK_FIXED(fixed_), widget, rect.left, rect.top);
  // GTK reads a size request of -1 as "natural size", so a rectangle with negative width or height
  // is cut to 0 instead.
  gtk_widget_set_size_request(widget, std::max(0, rect.Width()), std::max(0, rect.Height()));
  gtk_widget_show(widget);
}

void NativeWindow::MoveChildView(void* gtk_widget, const Rect& rect) {
  auto* widget = static_cast<GtkWidget*>(gtk_widget);
  gtk_fixed_move(GTK_FIXED(fixed_), widget, rect.left, rect.top);
  gtk_widget_set_size_request(widget, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

void NativeWindow::SetChildViewVisible(void* gtk_widget, bool visible) {
  gtk_widget_set_visible(static_cast<GtkWidget*>(gtk_widget), visible);
}

void NativeWindow::RemoveChildView(void* gtk_widget) {
  // This drops the container's reference; the widget is destroyed unless the caller holds one of
  // its own.
  gtk_container_remove(GTK_CONTAINER(fixed_), static_cast<GtkWidget*>(gtk_widget));
}

LRESULT NativeWindow::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  LRESULT result = 0;
  if (delegate_) result = delegate_->OnWindowMessage(this, message, wparam, lparam, &handled);
  // The default handling is skipped once the window is destroyed, because it would work on widgets
  // that are gone. Without a delegate a live window still gets the default handling.
  if (handled || destroyed_) return result;
  return DefWindowProc(message, wparam, lparam);
}

LRESULT NativeWindow::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      Destroy();
      return 0;
    case WM_SYSCOMMAND:
      // Win32 keeps the low four bits of a system command for its own use, so they are masked off
      // before comparing: 0xF063 becomes 0xF060, SC_CLOSE.
      HandleSysCommand(wparam & 0xFFF0, lparam);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      // The low word holds the hit code as a signed 16-bit value; the cast turns 0xFFFF back into
      // -1 (HTTRANSPARENT) rather than 65535.
      UpdateCursorForHit(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lparam))));
      return 1;
    case WM_NCLBUTTONDOWN:
      // The eight border and corner codes are consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17),
      // so one range test covers them.
      if (wparam == static_cast<WPARAM>(HTCAPTION) ||
          (wparam >= static_cast<WPARAM>(HTLEFT) && wparam <= static_cast<WPARAM>(HTBOTTOMRIGHT))) {
        BeginDrag(static_cast<LRESULT>(wparam), GetXLParam(lparam), GetYLParam(lparam));
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wparam == static_cast<WPARAM>(HTCAPTION) && (style_ & WS_MAXIMIZEBOX))
        HandleSysCommand(IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, lparam);
      return 0;
    default:
      return 0;
  }
}

void NativeWindow::HandleSysCommand(WPARAM command, LPARAM) {
  switch (command) {
    case SC_CLOSE:
      // Closing goes through WM_CLOSE rather than straight to Destroy(), so the delegate can
      // handle the message and keep the window open.
      SendMessage(WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE:
      ShowWindow(SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(SW_RESTORE);
      break;
    default:
      break;
  }
}

// --- Geometry -------------------------------------------------------------

void NativeWindow::ApplyGeometry(const Rect& rect, bool move, bool size) {
  GtkWindow* window = GTK_WINDOW(window_.get());
  // GTK rejects a width or height below 1, so an empty rectangle is requested as one pixel while
  // rect_ keeps its real size.
  if (size) gtk_window_resize(window, std::max(1, rect.Width()), std::max(1, rect.Height()));
  if (move) gtk_window_move(window, rect.left, rect.top);
  // Remembered so that NoteGeometry() can recognise the configure event this request causes. The
  // cap of 32 drops the oldest entry, which bounds the queue when confirmations do not arrive.
  pending_geometry_.push_back(rect);
  if (pending_geometry_.size() > 32) pending_geometry_.pop_front();
}

void NativeWindow::NoteGeometry(const Rect& rect, bool from_system) {
  if (from_system) {
    // The server has caught up with our record, so the requests still queued are settled and
    // nothing is reported.
    if (rect == rect_) {
      pending_geometry_.clear();
      return;
    }
    // A configure that echoes an older request of ours is on its way to the
    // newest one; only changes we did not ask for are news.
    auto echo = std::find(pending_geometry_.begin(), pending_geometry_.end(), rect);
    if (echo != pending_geometry_.end()) {
      // Drops the echoed request and those before it. With A, B and C queued and B reported, C
      // stays queued and rect_ stays at C; a late B does not move the record back.
      pending_geometry_.erase(pending_geometry_.begin(), echo + 1);
      return;
    }
    pending_geometry_.clear();
  }
  Rect old = rect_;
  // Stored before the messages go out, so a handler that asks for the window rectangle sees the
  // new one.
  rect_ = rect;
  if (old.left != rect.left || old.top != rect.top) {
    SendMessage(WM_MOVE, 0, MakeLParam(rect.left, rect.top));
    if (destroyed_) return;
  }
  if (old.Width() != rect.Width() || old.Height() != rect.Height())
    SendMessage(WM_SIZE, SizeKind(), MakeLParam(rect.Width(), rect.Height()));
}

WPARAM NativeWindow::SizeKind() const {
  switch (state_) {
    case State::kMaximized:
      return SIZE_MAXIMIZED;
    case State::kMinimized:
      return SIZE_MINIMIZED;
    default:
      return SIZE_RESTORED;
  }
}

MinMaxInfo NativeWindow::QueryMinMax() {
  // The track sizes start at zero, which the callers read as "no limit". The maximised place and
  // size default to the monitor's work area, and the delegate may overwrite any of them.
  MinMaxInfo info{};
  Rect work = GetMonitorWorkArea(this);
  info.max_position = Point{work.left, work.top};
  info.max_size = Point{work.Width(), work.Height()};
  SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

void NativeWindow::UpdateSizeLimits() {
  if (destroyed_) return;
  limits_ = QueryMinMax();
  GdkGeometry geometry{};
  int hints = 0;
  // GTK takes a minimum for both axes at once, so an axis without a limit gets 1: a minimum of 300
  // x 0 is passed as 300 x 1. The maximum below fills its open axis with G_MAXSHORT (32767) in the
  // same way.
  if (limits_.min_track_size.x > 0 || limits_.min_track_size.y > 0) {
    geometry.min_width = std::max(1, limits_.min_track_size.x);
    geometry.min_height = std::max(1, limits_.min_track_size.y);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (limits_.max_track_size.x > 0 || limits_.max_track_size.y > 0) {
    geometry.max_width = limits_.max_track_size.x > 0 ? limits_.max_track_size.x : G_MAXSHORT;
    geometry.max_height = limits_.max_track_size.y > 0 ? limits_.max_track_size.y : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Called even when no hint is set, because that is what removes limits applied earlier.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

Rect NativeWindow::ClampToLimits(const Rect& rect) const {
  int width = rect.Width();
  int height = rect.Height();
  // The minimum is applied after the maximum and so wins a conflict: width 450 with maximum 400
  // and minimum 500 becomes 400, then 500. Left and top stay put; only the right and bottom edges
  // move.
  if (limits_.max_track_size.x > 0) width = std::min(width, limits_.max_track_size.x);
  if (limits_.max_track_size.y > 0) height = std::min(height, limits_.max_track_size.y);
  if (limits_.min_track_size.x > 0) width = std::max(width, limits_.min_track_size.x);
  if (limits_.min_track_size.y > 0) height = std::max(height, limits_.min_track_size.y);
  return Rect{rect.left, rect.top, rect.left + width, rect.top + height};
}

bool NativeWindow::SetWindowPos(WindowHandle insert_after, int x, int y, int cx, int cy, UINT flags) {
  Rect target = rect_;
  // Each flag keeps its half of the old rectangle. A window at 10,10 sized 100 x 50, moved to
  // 20,30 with SWP_NOSIZE, gets the target 20,30..120,80. Only a requested size is clamped, not a
  // plain move.
  if (!(flags & SWP_NOMOVE)) target = Rect{x, y, x + rect_.Width(), y + rect_.Height()};
  if (!(flags & SWP_NOSIZE)) target = ClampToLimits(Rect{target.left, target.top, target.left + cx, target.top + cy});
  bool moved = target.left != rect_.left || target.top != rect_.top;
  bool sized = target.Width() != rect_.Width() || target.Height() != rect_.Height();
  if (moved || sized) {
    ApplyGeometry(target, moved, sized);
    // Reports the move and size now, without waiting for the X server, so the caller finds the
    // delegate already informed on return.
    NoteGeometry(target, false);
    if (destroyed_) return true;
  }
  if (!(flags & SWP_NOZORDER)) ApplyZOrder(insert_after);
  if (flags & SWP_SHOWWINDOW) SetVisible(true, !(flags & SWP_NOACTIVATE));
  if (flags & SWP_HIDEWINDOW) SetVisible(false, false);
  return true;
}

void NativeWindow::ApplyZOrder(WindowHandle insert_after) {
  GdkWindow* gdk = GdkOf(window_.get());
  if (!gdk) return;
  // The HWND_ values are markers, not window objects, so they are ruled out before |insert_after|
  // is dereferenced in the last branch.
  if (insert_after == HWND_TOP) {
    gdk_window_raise(gdk);
    RaiseOwnedWindows();
  } else if (insert_after == HWND_BOTTOM) {
    gdk_window_lower(gdk);
  } else if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
    gtk_window_set_keep_above(GTK_WINDOW(window_.get()), insert_after == HWND_TOPMOST);
    // HWND_NOTOPMOST only drops the keep-above state and leaves the window where it is in the
    // stack.
    if (insert_after == HWND_TOPMOST) gdk_window_raise(gdk);
  } else if (IsWindow(insert_after) && insert_after != this) {
    // Directly below |insert_after|.
    GdkWindow* sibling = GdkOf(insert_after->window_.get());
    if (sibling && gdk_window_is_visible(sibling)) gdk_window_restack(gdk, sibling, FALSE);
  }
}

void NativeWindow::RaiseOwnedWindows() {
  // Parents are raised before their own owned windows, so each level ends up above the one that
  // owns it. Hidden windows are not raised, but their owned windows are still visited.
  for (NativeWindow* owned : WindowRegistry::OwnedBy(this)) {
    GdkWindow* gdk = GdkOf(owned->window_.get());
    if (gdk && gtk_widget_get_visible(owned->window_.get())) gdk_window_raise(gdk);
    owned->RaiseOwnedWindows();
  }
}

// --- Visibility and window states ----------------------------------------

bool NativeWindow::ShowWindow(int command) {
  bool was_visible = visible_;
  switch (command) {
    case SW_HIDE:
      SetVisible(false, false);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      // Restore() sends messages whose handlers may destroy the window, hence the check before
      // showing it.
      if (state_ != State::kNormal) Restore();
      if (!destroyed_) SetVisible(true, true);
      break;
    case SW_SHOW:
      SetVisible(true, true);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      SetVisible(true, false);
      break;
    case SW_SHOWMAXIMIZED:
      Maximize();
      if (!destroyed_) SetVisible(true, true);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      Minimize();
      // As in Win32, a minimised window counts as visible. Minimising a hidden one therefore sets
      // visible_ and reports WM_SHOWWINDOW, although nothing appears on screen.
      if (!destroyed_ && !visible_) {
        visible_ = true;
        SendMessage(WM_SHOWWINDOW, 1, 0);
      }
      break;
    default:
      break;
  }
  return was_visible;
}

void NativeWindow::SetVisible(bool visible, bool activate) {
  GtkWidget* window = window_.get();
  // visible_ is what the program asked for and can differ from the widget's state, for example
  // while minimised without a window manager. The message depends on the former, the GTK calls
  // below on the latter.
  if (visible != visible_) {
    visible_ = visible;
    SendMessage(WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (destroyed_) return;
  }
  if (!visible) {
    if (gtk_widget_get_visible(window)) gtk_widget_hide(window);
    return;
  }
  if (state_ == State::kMinimized) return;  // shown again by a restore
  if (!gtk_widget_get_visible(window)) {
    // GTK forgets where a hidden window was; give it our geometry again.
    gtk_window_move(GTK_WINDOW(window), rect_.left, rect_.top);
    gtk_window_resize(GTK_WINDOW(window), std::max(1, rect_.Width()), std::max(1, rect_.Height()));
    gtk_window_set_focus_on_map(GTK_WINDOW(window), activate);
    gtk_widget_show(window);
    // The whole family of the owner is restacked, so showing one owned window keeps the others
    // above their owner too.
    if (owner_) owner_->RaiseOwnedWindows();
    RaiseOwnedWindows();
    if (!shown_once_) {
      // A window's first show reports its size and place, as windows that
      // follow it (the start window's login window) expect.
      shown_once_ = true;
      // shown_once_ is already set here, so a handler that shows the window again does not repeat
      // these two messages.
      SendMessage(WM_SIZE, SizeKind(), MakeLParam(rect_.Width(), rect_.Height()));
      if (destroyed_) return;
      SendMessage(WM_MOVE, 0, MakeLParam(rect_.left, rect_.top));
      if (destroyed_) return;
    }
  }
  if (activate) Activate();
}

void NativeWindow::Activate() {
  if (destroyed_) return;
  if (state_ == State::kMinimized) {
    Restore();
    if (destroyed_) return;
  }
  if (!visible_ || !gtk_widget_get_visible(window_.get())) {
    // Passing false for |activate| matters: SetVisible() would otherwise call Activate() again
    // from inside this call.
    SetVisible(true, false);
    if (destroyed_) return;
  }
  GdkWindow* gdk = GdkOf(window_.get());
  if (!gdk) return;
  // Window managers may refuse focus to a request with an old or missing timestamp, so the current
  // time is fetched from the X server.
  gtk_window_present_with_time(GTK_WINDOW(window_.get()), gdk_x11_get_server_time(gdk));
  RaiseOwnedWindows();
}

void NativeWindow::SetKeyboardFocus() { gtk_widget_grab_focus(drawing_area_); }

void NativeWindow::Enable(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SendMessage(WM_ENABLE, enabled ? 1 : 0, 0);
}

void NativeWindow::Maximize() {
  if (state_ == State::kMaximized) return;
  // Saved only from the normal state; when minimised, rect_ may be the maximised rectangle and
  // would spoil the one to restore.
  if (state_ == State::kNormal) restore_rect_ = rect_;
  if (HasWindowManager()) {
    if (state_ == State::kMinimized) gtk_window_deiconify(GTK_WINDOW(window_.get()));
    gtk_window_maximize(GTK_WINDOW(window_.get()));
    return;  // the state and size arrive as events
  }
  if (state_ == State::kMinimized && visible_) gtk_widget_show(window_.get());
  // Asked for while state_ is still unchanged, because the handler may destroy the window. A
  // position of 0,30 and a size of 1920 x 1050 give the target 0,30..1920,1080.
  MinMaxInfo info = QueryMinMax();
  if (destroyed_) return;
  Rect target{info.max_position.x, info.max_position.y, info.max_position.x + info.max_size.x,
              info.max_position.y + info.max_size.y};
  state_ = State::kMaximized;
  PlaceForState(target, SIZE_MAXIMIZED);
}

void NativeWindow::Minimize() {
  if (state_ == State::kMinimized) return;
  if (state_ == State::kNormal) restore_rect_ = rect_;
  // Lets Restore() bring a maximised window back maximised instead of normal.
  state_before_minimize_ = state_;
  if (HasWindowManager() && gtk_widget_get_visible(window_.get())) {
    gtk_window_iconify(GTK_WINDOW(window_.get()));
    return;  // the state arrives as an event
  }
  // Without a window manager, or for a hidden window, being minimised is just this state plus a
  // hidden widget. rect_ is left alone, so Restore() can reuse it.
  state_ = State::kMinimized;
  if (gtk_widget_get_visible(window_.get())) gtk_widget_hide(window_.get());
  SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
}

void NativeWindow::Restore() {
  if (state_ == State::kNormal) return;
  bool wm = HasWindowManager();
  if (state_ == State::kMinimized) {
    if (wm && gtk_widget_get_realized(window_.get()) && gtk_widget_get_visible(window_.get())) {
      gtk_window_deiconify(GTK_WINDOW(window_.get()));
      return;
    }
    // Undoing a minimise goes back one step only; a window that was maximised needs a second
    // Restore() to become normal.
    state_ = state_before_minimize_;
    if (visible_) {
      gtk_window_move(GTK_WINDOW(window_.get()), rect_.left, rect_.top);
      gtk_widget_show(window_.get());
    }
    SendMessage(WM_SIZE, SizeKind(), MakeLParam(rect_.Width(), rect_.Height()));
    return;
  }
  if (wm) {
    gtk_window_unmaximize(GTK_WINDOW(window_.get()));
    return;
  }
  state_ = State::kNormal;
  PlaceForState(restore_rect_, SIZE_RESTORED);
}

void NativeWindow::PlaceForState(const Rect& target, WPARAM size_kind) {
  Rect old = rect_;
  ApplyGeometry(target, true, true);
  // Set directly rather than through NoteGeometry(), which reports WM_SIZE only when the size
  // differs. Here it must go out even at the same size, since the state itself has changed.
  rect_ = target;
  if (old.left != target.left || old.top != target.top) {
    SendMessage(WM_MOVE, 0, MakeLParam(target.left, target.top));
    if (destroyed_) return;
  }
  SendMessage(WM_SIZE, size_kind, MakeLParam(target.Width(), target.Height()));
}

// --- Looks --------------------------------------------------------------

void NativeWindow::SetTitle(const std::u16string& title) {
  title_ = title;
  gtk_window_set_title(GTK_WINDOW(window_.get()), ToUtf8(title).c_str());
}

void NativeWindow::SetOpacity(int alpha) {
  // Maps 0..255 to GTK's 0.0..1.0: 128 gives about 0.5, and 300 is first clamped to 255 and gives
  // 1.0.
  gtk_widget_set_opacity(window_.get(), std::clamp(alpha, 0, 255) / 255.0);
}

void NativeWindow::Invalidate(const Rect* rect) {
  if (!rect) {
    gtk_widget_queue_draw(drawing_area_);
    return;
  }
  if (rect->Width() > 0 && rect->Height() > 0)
    gtk_widget_queue_draw_area(drawing_area_, rect->left, rect->top, rect->Width(), rect->Height());
}

// The widgets draw themselves again into an image of the window's device
// size, so covered or off-screen parts come out as they are; a page's view
// paints its last frame, WebGL canvases included.
bool NativeWindow::SaveImage(const std::u16string& path) {
  GtkWidget* window = window_.get();
  if (destroyed_ || !gtk_widget_get_realized(window)) return false;
  const int scale = std::max(1, gtk_widget_get_scale_factor(window));
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  if (width <= 0 || height <= 0) return false;
  // Allocations are in logical pixels: 800 x 600 at scale 2 needs a 1600 x 1200 image. The device
  // scale set next lets the widgets keep drawing in logical units.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  // RGB24 has no alpha, so transparent parts of the window come out over this black.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  // Written beside it and then renamed: the picture appears whole, never
  // half written to whoever watches the folder.
  const std::string target = ToUtf8(path);
  const std::string part = target + ".part";
  // The tests stop at the first failure, so an existing picture at the target is replaced only
  // after the new one has been written completely.
  bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                 cairo_surface_write_to_png(surface, part.c_str()) == CAIRO_STATUS_SUCCESS &&
                 g_rename(part.c_str(), target.c_str()) == 0;
  if (!written) g_unlink(part.c_str());
  cairo_surface_destroy(surface);
  return written;
}

void NativeWindow::SetCursor(Cursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // Indexed by the numeric value of Cursor, so the names must stay in the order of that enum.
  static const char* const kNames[] = {"default",     "pointer",     "text",        "wait",  "ew-resize",
                                       "ns-resize",   "nwse-resize", "nesw-resize", "move"};
  GdkWindow* gdk = GdkOf(drawing_area_);
  if (!gdk) return;
  GdkCursor* shape = gdk_cursor_new_from_name(gdk_window_get_display(gdk), kNames[static_cast<int>(cursor)]);
  gdk_window_set_cursor(gdk, shape);
  // The GDK window keeps its own reference to the cursor; ours is released. An unknown name gives
  // null, which makes the window use its parent's cursor.
  if (shape) g_object_unref(shape);
}

void NativeWindow::UpdateCursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      SetCursor(Cursor::kSizeWE);
      break;
    case HTTOP:
    case HTBOTTOM:
      SetCursor(Cursor::kSizeNS);
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      SetCursor(Cursor::kSizeNWSE);
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      SetCursor(Cursor::kSizeNESW);
      break;
    default:
      SetCursor(Cursor::kArrow);
      break;
  }
}

void NativeWindow::SetMouseTransparent(bool transparent) {
  mouse_transparent_ = transparent;
  cairo_region_t* empty = cairo_region_create();
  // An empty region accepts no input at all, while a null one removes the restriction. Turning
  // transparency off therefore returns to the round shape, or to the full window if there is none.
  gtk_widget_input_shape_combine_region(window_.get(), transparent ? empty : region_);
  cairo_region_destroy(empty);
}

void NativeWindow::SetRoundRegion(int width, int height, int ellipse_w, int ellipse_h) {
  if (region_) cairo_region_destroy(std::exchange(region_, nullptr));
  if (ellipse_w > 0 && ellipse_h > 0 && width > 0 && height > 0) {
    region_ = cairo_region_create();
    const double rx = ellipse_w / 2.0;
    const double ry = ellipse_h / 2.0;
    // Builds the shape from one-pixel rows, each inset equally on both sides. For 100 x 100 with a
    // 20 x 20 ellipse, row 0 has its centre at 0.5, so d is 9.5 and the inset rounds from 6.88 to
    // 7, leaving 86 pixels. From row 10 to row 89 d is 0 and the row has full width.
    for (int y = 0; y < height; ++y) {
      // Distance of the row's centre into the corner band, if it is in one.
      double center = y + 0.5;
      double d = center < ry ? ry - center : (center > height - ry ? center - (height - ry) : 0.0);
      int inset = 0;
      if (d > 0) inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - (d / ry) * (d / ry)))));
      cairo_rectangle_int_t row{inset, y, width - 2 * inset, 1};
      // A corner ellipse wider than the window can leave a row with no width; such rows are left
      // out.
      if (row.width > 0) cairo_region_union_rectangle(region_, &row);
    }
  }
  gtk_widget_shape_combine_region(window_.get(), region_);
  // A mouse-transparent window keeps its empty input region; SetMouseTransparent(false) applies
  // the new shape later.
  if (!mouse_transparent_) gtk_widget_input_shape_combine_region(window_.get(), region_);
  Invalidate(nullptr);
}

bool NativeWindow::RegionContains(int x, int y) const {
  return !region_ || cairo_region_contains_point(region_, x, y);
}

// --- Timers ---------------------------------------------------------------

void NativeWindow::SetTimer(uintptr_t id, unsigned ms) {
  // Setting an id that is already running restarts it with the new interval, so an id has at most
  // one source.
  KillTimer(id);
  auto* data = new TimerData{this, id};
  // An interval of 0 is raised to 1 ms, as GLib would otherwise fire the timer on every loop turn.
  // The raw window pointer in the data is usable because Destroy() removes the sources before the
  // object is deleted.
  timers_[id] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, std::max(1u, ms),
      [](gpointer p) -> gboolean {
        // Copy first: the handler may kill this timer, which frees |p|.
        TimerData timer = *static_cast<TimerData*>(p);
        timer.window->SendMessage(WM_TIMER, timer.id, 0);
        // Only KillTimer() or Destroy() ends a timer. If the handler has removed this source, the
        // return value does not revive it.
        return G_SOURCE_CONTINUE;
      },
      data, [](gpointer p) { delete static_cast<TimerData*>(p); });
}

bool NativeWindow::KillTimer(uintptr_t id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return false;
  unsigned source = found->second;
  timers_.erase(found);
  g_source_remove(source);
  return true;
}

// --- Destruction ----------------------------------------------------------

void NativeWindow::Destroy() {
  if (destroying_) return;
  // Set before anything is sent, so a handler that calls Destroy() again returns at once.
  destroying_ = true;
  for (NativeWindow* owned : WindowRegistry::OwnedBy(this)) owned->Destroy();
  // Sent while the widgets, timers and registry entry still exist, so the delegate can use the
  // window for its own cleanup.
  SendMessage(WM_DESTROY, 0, 0);
  WindowRegistry::Remove(this);
  for (auto& [id, source] : timers_) g_source_remove(source);
  timers_.clear();
  CancelHoverTimer();
  WindowRegistry::ForgetWindow(this);
  // The input context and signal handlers are detached before the widget is destroyed, because its
  // destruction emits signals that would call back into a half-dismantled window.
  gtk_im_context_set_client_window(im_context_.get(), nullptr);
  g_signal_handlers_disconnect_by_data(im_context_.get(), this);
  g_signal_handlers_disconnect_by_data(drawing_area_, this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  MarkPreviewTarget(false);
  gtk_widget_destroy(window_.get());
  destroyed_ = true;
  // Cleared first, so messages sent from inside these last two calls no longer reach the delegate.
  // It is not touched after OnFinalMessage(), so it may delete itself there.
  WindowDelegate* delegate = std::exchange(delegate_, nullptr);
  if (delegate) {
    bool handled = false;
    delegate->OnWindowMessage(this, WM_NCDESTROY, 0, 0, &handled);
    delegate->OnFinalMessage(this);
  }
  DeleteSoon(this);
}

}  // namespace platform
