// Translation of GDK events into the window's messages.
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/Text.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"
#include "platform/window/WindowRegistry.h"

namespace platform {

namespace {

// Maps a GDK key symbol to a Win32 virtual key, or 0 for a key with no mapping. OnKey sends no key
// message for 0, and PreviewEvent lets such a key pass.
WPARAM VirtualKeyOf(guint keyval) {
  // Both letter cases give the capital's code, as a virtual key names the key and not the
  // character: GDK_KEY_c is 'A' + 2, so 'C'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // Keypad digits share the codes of the main row. With Num Lock off the same keys arrive as
  // KP_Home, KP_Left and so on, which the switch handles.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return '0' + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    // X reports Shift+Tab as ISO_Left_Tab; without this case a backward tab would be lost.
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return VK_MENU;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_equal:
    case GDK_KEY_plus: return VK_OEM_PLUS;
    case GDK_KEY_minus:
    case GDK_KEY_underscore: return VK_OEM_MINUS;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    default: return 0;
  }
}

// Characters that a key gives besides what the input method commits: the
// control characters of Return, Backspace, Tab, Escape and Ctrl+letter.
char16_t ControlCharOf(guint keyval, guint state) {
  // These keys are looked up before the Ctrl test, so they give the same character with or without
  // Ctrl.
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return u'\r';
    case GDK_KEY_BackSpace: return u'\b';
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return u'\t';
    case GDK_KEY_Escape: return 0x1B;
    default: break;
  }
  if (state & GDK_CONTROL_MASK) {
    guint lower = gdk_keyval_to_lower(keyval);
    // Ctrl+A to Ctrl+Z become 1 to 26: Ctrl+C is 1 + 2 = 3. Lowering the symbol first makes Shift
    // and Caps Lock irrelevant.
    if (lower >= GDK_KEY_a && lower <= GDK_KEY_z) return static_cast<char16_t>(1 + lower - GDK_KEY_a);
  }
  return 0;
}

// GDK numbers the middle button 2 and the right one 3. The state describes the moment before the
// event, so press and release handlers correct the bit of their own button.
WPARAM MouseFlags(guint state) {
  WPARAM flags = 0;
  if (state & GDK_BUTTON1_MASK) flags |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) flags |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) flags |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) flags |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) flags |= MK_CONTROL;
  return flags;
}

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3; a bare cast would cut towards zero.
int Round(double value) { return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5); }

// The wheel delta of a scroll event (multiples of WHEEL_DELTA, or a part of
// one for smooth scrolling); 0 for sideways scrolling.
int WheelDelta(const GdkEventScroll& s) {
  if (s.direction == GDK_SCROLL_UP) return WHEEL_DELTA;
  if (s.direction == GDK_SCROLL_DOWN) return -WHEEL_DELTA;
  // GDK counts downward scrolling as positive and the wheel message counts it as negative, hence
  // the sign: with a WHEEL_DELTA of 120, a delta_y of 0.25 gives -30.
  if (s.direction == GDK_SCROLL_SMOOTH) return Round(-s.delta_y * WHEEL_DELTA);
  return 0;
}

// Packs the delta into the high word and the MK_ flags into the low word. The cast to 16 bits
// comes first so that a negative delta does not spread its sign into the bits above: -120 becomes
// 0xFF88, then 0xFF880000.
WPARAM WheelWParam(int delta, guint state) {
  return (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | MouseFlags(state);
}

// MOD_ bits for the key preview message; the mouse messages carry the MK_ bits of MouseFlags
// instead.
LPARAM ModifierFlags(guint state) {
  LPARAM flags = 0;
  if (state & GDK_MOD1_MASK) flags |= MOD_ALT;
  if (state & GDK_CONTROL_MASK) flags |= MOD_CONTROL;
  if (state & GDK_SHIFT_MASK) flags |= MOD_SHIFT;
  return flags;
}

// MarkPreviewTarget stores the window under this key on its GdkWindow, and PreviewEvent looks it
// up there.
constexpr char kWindowKey[] = "kestrune-native-window";

}  // namespace

// Static trampolines from GTK signals to the window.
struct NativeWindowSignals {
  // TRUE keeps GTK's default handler from destroying the widget, so closing goes through the same
  // WM_SYSCOMMAND as any other close request.
  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<NativeWindow*>(self)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;  // the window decides whether it goes
  }
  // FALSE lets GTK go on with its own handling of the event; the window just takes note of the
  // change.
  static gboolean Configure(GtkWidget*, GdkEvent* event, gpointer self) {
    static_cast<NativeWindow*>(self)->OnConfigure(event);
    return FALSE;
  }
  static gboolean State(GtkWidget*, GdkEvent* event, gpointer self) {
    static_cast<NativeWindow*>(self)->OnWindowState(event);
    return FALSE;
  }
  static void Active(GObject*, GParamSpec*, gpointer self) { static_cast<NativeWindow*>(self)->OnActiveChanged(); }
  static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<NativeWindow*>(self)->OnDraw(cr);
    return TRUE;
  }
  static gboolean Press(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnButtonPress(event);
  }
  static gboolean Release(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnButtonRelease(event);
  }
  static gboolean Motion(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnMotion(event);
  }
  static gboolean Leave(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnLeave(event);
  }
  static gboolean Scroll(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnScroll(event);
  }
  static gboolean OnKeyDown(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnKey(event, true);
  }
  static gboolean OnKeyUp(GtkWidget*, GdkEvent* event, gpointer self) {
    return static_cast<NativeWindow*>(self)->OnKey(event, false);
  }
  static void Commit(GtkIMContext*, const char* text, gpointer self) {
    static_cast<NativeWindow*>(self)->OnImeCommit(text);
  }
};

// Frame events come from the top-level widget, painting and input from the drawing area. The
// handlers get a bare `this`, so the widgets must not emit to them after the object is gone.
void NativeWindow::ConnectSignals() {
  GtkWidget* window = window_.get();
  g_signal_connect(window, "delete-event", G_CALLBACK(NativeWindowSignals::Delete), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(NativeWindowSignals::Configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(NativeWindowSignals::State), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(NativeWindowSignals::Active), this);
  g_signal_connect(drawing_area_, "draw", G_CALLBACK(NativeWindowSignals::Draw), this);
  g_signal_connect(drawing_area_, "button-press-event", G_CALLBACK(NativeWindowSignals::Press), this);
  g_signal_connect(drawing_area_, "button-release-event", G_CALLBACK(NativeWindowSignals::Release), this);
  g_signal_connect(drawing_area_, "motion-notify-event", G_CALLBACK(NativeWindowSignals::Motion), this);
  g_signal_connect(drawing_area_, "leave-notify-event", G_CALLBACK(NativeWindowSignals::Leave), this);
  g_signal_connect(drawing_area_, "scroll-event", G_CALLBACK(NativeWindowSignals::Scroll), this);
  g_signal_connect(drawing_area_, "key-press-event", G_CALLBACK(NativeWindowSignals::OnKeyDown), this);
  g_signal_connect(drawing_area_, "key-release-event", G_CALLBACK(NativeWindowSignals::OnKeyUp), this);
}

void NativeWindow::ConnectImeSignals() {
  // The input method context must exist by now; the text it commits reaches OnImeCommit through
  // this signal.
  g_signal_connect(im_context_.get(), "commit", G_CALLBACK(NativeWindowSignals::Commit), this);
}

void NativeWindow::OnConfigure(GdkEvent* event) {
  GdkWindow* gdk = gtk_widget_get_window(window_.get());
  // There is no GdkWindow before the widget is realised, and a minimised window keeps the
  // rectangle it had.
  if (!gdk || state_ == State::kMinimized) return;
  int x = 0;
  int y = 0;
  // The position is asked for in root coordinates, while the size comes from the event itself.
  gdk_window_get_origin(gdk, &x, &y);
  NoteGeometry(Rect{x, y, x + event->configure.width, y + event->configure.height}, true);
}

void NativeWindow::OnWindowState(GdkEvent* event) {
  // Only a window manager changes these; without one we keep them ourselves.
  if (!HasWindowManager()) return;
  GdkWindowState now = event->window_state.new_window_state;
  // Iconified is tested first because a window can carry both bits; a minimised window that was
  // maximised counts as minimised.
  State state = (now & GDK_WINDOW_STATE_ICONIFIED)   ? State::kMinimized
                : (now & GDK_WINDOW_STATE_MAXIMIZED) ? State::kMaximized
                                                     : State::kNormal;
  // The event also reports changes such as focus or stickiness, which leave this state as it was
  // and must not send WM_SIZE.
  if (state == state_) return;
  // Has to be saved before state_ is overwritten on the next line.
  if (state == State::kMinimized) state_before_minimize_ = state_;
  state_ = state;
  SendMessage(WM_SIZE, SizeKind(), state == State::kMinimized ? 0 : MakeLParam(rect_.Width(), rect_.Height()));
}

// Turns GTK's activity notice into the Win32 sequence WM_NCACTIVATE, WM_ACTIVATE, then the focus
// message. The registry and the input method are updated first, so handlers of these messages
// already see the new state.
void NativeWindow::OnActiveChanged() {
  bool active = gtk_window_is_active(GTK_WINDOW(window_.get()));
  // A notification does not prove a change, so a repeated value is dropped here and the messages
  // go out once per change.
  if (active == active_) return;
  active_ = active;
  if (active) {
    WindowRegistry::set_foreground(this);
    gtk_im_context_focus_in(im_context_.get());
  } else {
    // Another window may have registered itself as foreground before this one hears of its loss,
    // and its entry must stay.
    if (WindowRegistry::foreground() == this) WindowRegistry::set_foreground(nullptr);
    gtk_im_context_focus_out(im_context_.get());
  }
  SendMessage(WM_NCACTIVATE, active ? 1 : 0, 0);
  // A message handler may destroy the window, so destroyed_ is read again after a SendMessage
  // before anything more is sent.
  if (destroyed_) return;
  // OnButtonPress sets button_down_ before it calls Activate(), which is how an activation by
  // mouse is told from another one here.
  SendMessage(WM_ACTIVATE, active ? (button_down_ ? WA_CLICKACTIVE : WA_ACTIVE) : WA_INACTIVE, 0);
  if (destroyed_) return;
  SendMessage(active ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void NativeWindow::OnDraw(cairo_t* cr) {
  if (IsLayered()) {
    cairo_save(cr);
    // SOURCE replaces the pixels with transparency; the default OVER operator would leave them
    // unchanged when painting with alpha 0. The save and restore give the delegate its usual
    // operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // The far edges are rounded up so that partly covered pixels are included: 10.2 becomes 11,
  // while an exact 10 stays 10.
  Rect dirty{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 + 0.999), static_cast<int>(y2 + 0.999)};
  if (delegate_) delegate_->OnWindowPaint(this, cr, dirty);
}

LRESULT NativeWindow::HitTest(int root_x, int root_y) {
  // A window with the capture treats the pointer as being in its client area wherever it is, so
  // the frame zones are out of play until release.
  if (capture_) return HTCLIENT;
  return SendMessage(WM_NCHITTEST, 0, MakeLParam(root_x, root_y));
}

// Compares a press with the previous one: same button, within the double-click time and at most 4
// pixels away on either axis. The class must have CS_DBLCLKS.
bool NativeWindow::IsDoubleClick(unsigned button, int x, int y, uint32_t time) {
  bool is_double = (class_style_ & CS_DBLCLKS) && !last_click_.was_double && last_click_.button == button &&
                   time - last_click_.time <= GetDoubleClickTime() && std::abs(x - last_click_.x) <= 4 &&
                   std::abs(y - last_click_.y) <= 4;
  // Recorded for single presses too, as the next press is compared with it. was_double stops a
  // third press from pairing with the second: with a limit of 400 ms, presses at 0, 200, 400 and
  // 600 ms give single, double, single, double.
  last_click_ = {button, x, y, time, is_double};
  return is_double;
}

bool NativeWindow::OnButtonPress(GdkEvent* event) {
  const GdkEventButton& b = event->button;
  // GDK sends its own double and triple press events on top of the plain presses; letting them
  // through would count a click twice.
  if (b.type != GDK_BUTTON_PRESS || !enabled_) return TRUE;  // double clicks are recognised below
  int x = Round(b.x), y = Round(b.y);
  int root_x = Round(b.x_root), root_y = Round(b.y_root);
  // Root coordinates keep the comparison valid if the window moves between the two clicks. This
  // runs before activation, whose handlers may destroy the window.
  bool is_double = IsDoubleClick(b.button, root_x, root_y, b.time);
  button_down_ = true;
  if (!active_ && b.button == 1) {
    // Clicking a window activates it, as a window manager would.
    Activate();
    if (destroyed_) return TRUE;
  }
  LRESULT hit = HitTest(root_x, root_y);
  if (destroyed_) return TRUE;
  WPARAM flags = MouseFlags(b.state);
  if (hit == HTCLIENT) {
    // Key events are connected on the drawing area, which gets them while it has the focus.
    gtk_widget_grab_focus(drawing_area_);
    switch (b.button) {
      case 1:
        // The button bit is added by hand because b.state predates this press. Client messages
        // carry window coordinates, the frame messages below carry root coordinates and the hit
        // code.
        SendMessage(is_double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, flags | MK_LBUTTON, MakeLParam(x, y));
        break;
      case 2:
        SendMessage(WM_MBUTTONDOWN, flags | MK_MBUTTON, MakeLParam(x, y));
        break;
      case 3:
        SendMessage(is_double ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, flags | MK_RBUTTON, MakeLParam(x, y));
        break;
      default:
        break;
    }
  } else if (b.button == 1 && hit != HTNOWHERE && hit != HTTRANSPARENT && hit != HTERROR) {
    // Stored before the message goes out, since BeginDrag passes the button and time on to the
    // window manager.
    press_button_ = b.button;
    press_time_ = b.time;
    SendMessage(is_double ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                MakeLParam(root_x, root_y));
  }
  return TRUE;
}

bool NativeWindow::OnButtonRelease(GdkEvent* event) {
  const GdkEventButton& b = event->button;
  // Cleared ahead of the early returns, so that a release during a drag or on a disabled window
  // does not leave the button marked as held.
  button_down_ = false;
  // The release that ends a drag of our own is swallowed; no button-up message follows.
  if (drag_.active) {
    drag_.active = false;
    return TRUE;
  }
  if (!enabled_) return TRUE;
  int x = Round(b.x), y = Round(b.y);
  LRESULT hit = HitTest(Round(b.x_root), Round(b.y_root));
  if (destroyed_) return TRUE;
  // b.state still holds the button being released. The three button bits are cleared, which leaves
  // Shift and Control.
  WPARAM flags = MouseFlags(b.state) & ~(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  if (hit == HTCLIENT) {
    // Further buttons, such as the side ones, give 0 and send nothing.
    UINT message = b.button == 1 ? WM_LBUTTONUP : b.button == 2 ? WM_MBUTTONUP : b.button == 3 ? WM_RBUTTONUP : 0;
    if (message) SendMessage(message, flags, MakeLParam(x, y));
  } else if (b.button == 1) {
    SendMessage(WM_NCLBUTTONUP, static_cast<WPARAM>(hit), MakeLParam(Round(b.x_root), Round(b.y_root)));
  }
  return TRUE;
}

// A running drag takes the motion before anything else. Otherwise one motion gives a hit test,
// WM_SETCURSOR, a leave message if the pointer changed sides, and then the move itself.
bool NativeWindow::OnMotion(GdkEvent* event) {
  const GdkEventMotion& m = event->motion;
  int root_x = Round(m.x_root), root_y = Round(m.y_root);
  if (drag_.active) {
    ContinueDrag(root_x, root_y);
    return TRUE;
  }
  if (!enabled_) return TRUE;
  int x = Round(m.x), y = Round(m.y);
  mouse_inside_ = true;
  LRESULT hit = HitTest(root_x, root_y);
  if (destroyed_) return TRUE;
  // The low word holds the hit code and the high word the mouse message that caused the request.
  SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(this), MakeLParam(static_cast<int>(hit), WM_MOUSEMOVE));
  if (destroyed_) return TRUE;
  bool nonclient = hit != HTCLIENT;
  if (nonclient != last_move_nonclient_) {
    // Crossing between the client and the frame parts ends the other side's hover.
    SendMessage(nonclient ? WM_MOUSELEAVE : WM_NCMOUSELEAVE, 0, 0);
    if (destroyed_) return TRUE;
    last_move_nonclient_ = nonclient;
  }
  if (nonclient) {
    SendMessage(WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MakeLParam(root_x, root_y));
  } else {
    hover_point_ = Point{x, y};
    // Restarting on client moves means the hover is reported once the pointer has rested for
    // hover_ms_; 0 means nobody asked for it.
    if (hover_ms_) RestartHoverTimer();
    SendMessage(WM_MOUSEMOVE, MouseFlags(m.state), MakeLParam(x, y));
  }
  return TRUE;
}

bool NativeWindow::OnLeave(GdkEvent* event) {
  const GdkEventCrossing& c = event->crossing;
  // Grabs produce crossings with another mode, and INFERIOR means the pointer went into a child
  // window; in neither case has it really left.
  if (c.mode != GDK_CROSSING_NORMAL || c.detail == GDK_NOTIFY_INFERIOR) return FALSE;
  // With a capture or a drag the window still follows the pointer outside. mouse_inside_ is set by
  // OnMotion, so a leave without an earlier move is not reported.
  if (capture_ || drag_.active || !mouse_inside_) return FALSE;
  mouse_inside_ = false;
  // Stopped before the leave message, or a pending timer could report a hover for a pointer that
  // is gone.
  CancelHoverTimer();
  SendMessage(last_move_nonclient_ ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
  last_move_nonclient_ = false;
  return FALSE;
}

bool NativeWindow::OnScroll(GdkEvent* event) {
  const GdkEventScroll& s = event->scroll;
  const int delta = WheelDelta(s);
  if (!delta || !enabled_) return TRUE;
  SendMessage(WM_MOUSEWHEEL, WheelWParam(delta, s.state), MakeLParam(Round(s.x_root), Round(s.y_root)));
  return TRUE;
}

// GTK hands a key to the focused widget and a wheel turn to the widget under
// the mouse, so a page or a movie in it would have them before the window:
// the previews run first, from GDK's event handler, for the window the event
// belongs to.
void NativeWindow::InstallEventPreview() {
  // The GDK handler is one per process, so only the first call installs it, however many windows
  // there are.
  static bool installed = false;
  if (installed) return;
  installed = true;
  gdk_event_handler_set(
      [](GdkEvent* event, gpointer) {
        // This handler takes the place of GTK's own, so an event that the preview does not consume
        // must be passed on or GTK would not see it.
        if (!PreviewEvent(event)) gtk_main_do_event(event);
      },
      nullptr, nullptr);
}

void NativeWindow::MarkPreviewTarget(bool mark) {
  // Does nothing before the widget is realised. The stored pointer is not owned, so the mark has
  // to be taken off before the object goes away while the GdkWindow lives on.
  if (GdkWindow* gdk = gtk_widget_get_window(window_.get())) g_object_set_data(G_OBJECT(gdk), kWindowKey, mark ? this : nullptr);
}

// Returns true to swallow the event, which happens when the window answers the preview message
// with a nonzero result.
bool NativeWindow::PreviewEvent(GdkEvent* event) {
  const GdkEventType type = event->type;
  if ((type != GDK_KEY_PRESS && type != GDK_SCROLL) || !event->any.window) return false;
  // The event may belong to a child's GdkWindow, while the mark sits on the top-level one.
  GdkWindow* top = gdk_window_get_toplevel(event->any.window);
  auto* window = top ? static_cast<NativeWindow*>(g_object_get_data(G_OBJECT(top), kWindowKey)) : nullptr;
  if (!window || window->destroyed_ || !window->enabled_) return false;
  if (type == GDK_KEY_PRESS) {
    const WPARAM vk = VirtualKeyOf(event->key.keyval);
    return vk && window->SendMessage(WM_PREVIEWKEYDOWN, vk, ModifierFlags(event->key.state)) != 0;
  }
  const GdkEventScroll& s = event->scroll;
  const int delta = WheelDelta(s);
  // Only a vertical wheel turn with Ctrl held is previewed; plain scrolling goes straight to the
  // widget under the pointer.
  if (!delta || !(s.state & GDK_CONTROL_MASK)) return false;
  return window->SendMessage(WM_PREVIEWMOUSEWHEEL, WheelWParam(delta, s.state),
                             MakeLParam(Round(s.x_root), Round(s.y_root))) != 0;
}

// A key first goes out as a key message, then to the input method, and last as a control
// character. Ordinary text comes back through OnImeCommit.
bool NativeWindow::OnKey(GdkEvent* event, bool press) {
  GdkEventKey* key = &event->key;
  if (!enabled_) return TRUE;
  WPARAM vk = VirtualKeyOf(key->keyval);
  bool alt = key->state & GDK_MOD1_MASK;
  // Win32 layout: repeat count 1 in the low word, the key code in bits 16 to 23. Keycode 38 gives
  // 0x00260001.
  LPARAM lparam = 1 | (static_cast<LPARAM>(key->hardware_keycode & 0xFF) << 16);
  // Bits 30 and 31 say that the key was down before and is now going up: 0xC0260001 for the same
  // key.
  if (!press) lparam |= static_cast<LPARAM>(0xC0000000u);
  if (vk) {
    UINT message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    SendMessage(message, vk, lparam);
    if (destroyed_) return TRUE;
  }
  // Releases are passed on as well, as input methods follow both halves of a keystroke. A key the
  // method takes gives no control character, which avoids a second WM_CHAR.
  if (gtk_im_context_filter_keypress(im_context_.get(), key)) return TRUE;
  if (press) {
    if (char16_t c = ControlCharOf(key->keyval, key->state)) SendMessage(alt ? WM_SYSCHAR : WM_CHAR, c, lparam);
  }
  return TRUE;
}

void NativeWindow::OnImeCommit(const char* text) {
  // One message per UTF-16 unit, so a character beyond the basic plane arrives as two, high
  // surrogate first. The loop ends early if a handler destroys the window.
  for (char16_t c : FromUtf8(text ? text : "")) {
    SendMessage(WM_CHAR, c, 1);
    if (destroyed_) return;
  }
}

void NativeWindow::SetImeCursorRect(const Rect& rect) {
  // Tells the input method where the caret is, so that it can put its candidate list beside it.
  GdkRectangle area{rect.left, rect.top, rect.Width(), rect.Height()};
  gtk_im_context_set_cursor_location(im_context_.get(), &area);
}

// --- Moves and resizes from the frame zones --------------------------------

void NativeWindow::BeginDrag(LRESULT hit, int root_x, int root_y) {
  // A maximised window can be dragged by its caption but not resized by its edges.
  if (state_ == State::kMaximized && hit != HTCAPTION) return;
  if (HasWindowManager()) {
    GtkWindow* window = GTK_WINDOW(window_.get());
    if (hit == HTCAPTION) {
      // The window manager takes over the pointer from here, and it needs the button and time of
      // the press that OnButtonPress stored.
      gtk_window_begin_move_drag(window, press_button_, root_x, root_y, press_time_);
      return;
    }
    static const GdkWindowEdge kEdges[] = {GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,
                                           GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_WEST,
                                           GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
                                           GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST};
    // The table follows the order of the hit codes from HTLEFT (10) to HTBOTTOMRIGHT (17):
    // HTTOPLEFT is 13, so index 3, north-west. Any other code would index outside it, so callers
    // must pass an edge or corner here.
    gtk_window_begin_resize_drag(window, kEdges[hit - HTLEFT], press_button_, root_x, root_y, press_time_);
    return;
  }
  if (state_ == State::kMaximized) return;  // without a manager a maximised window stays put
  // Without a manager the drag is ours: OnMotion feeds ContinueDrag until OnButtonRelease clears
  // the flag.
  drag_ = Drag{true, hit, root_x, root_y, rect_};
}

void NativeWindow::ContinueDrag(int root_x, int root_y) {
  const int dx = root_x - drag_.start_x;
  const int dy = root_y - drag_.start_y;
  // Works from the rectangle at the start of the drag and the total distance, so clamped steps do
  // not add up to a drift.
  Rect r = drag_.start_rect;
  if (drag_.hit == HTCAPTION) {
    // SWP_NOSIZE makes the two zeros for the size irrelevant.
    SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const bool left = drag_.hit == HTLEFT || drag_.hit == HTTOPLEFT || drag_.hit == HTBOTTOMLEFT;
  const bool right = drag_.hit == HTRIGHT || drag_.hit == HTTOPRIGHT || drag_.hit == HTBOTTOMRIGHT;
  const bool top = drag_.hit == HTTOP || drag_.hit == HTTOPLEFT || drag_.hit == HTTOPRIGHT;
  const bool bottom = drag_.hit == HTBOTTOM || drag_.hit == HTBOTTOMLEFT || drag_.hit == HTBOTTOMRIGHT;
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (top) r.top += dy;
  if (bottom) r.bottom += dy;
  // Limits keep the edge that does not move where it was.
  Rect limited = ClampToLimits(Rect{0, 0, std::max(1, r.Width()), std::max(1, r.Height())});
  // Say the left edge goes from 100 to 250 with the right one at 300, and the limits give a width
  // of 120: left becomes 180 and the right edge stays. An edge dragged past its opposite has a
  // negative width, which is raised to 1 before clamping.
  if (left) r.left = r.right - limited.Width(); else r.right = r.left + limited.Width();
  if (top) r.top = r.bottom - limited.Height(); else r.bottom = r.top + limited.Height();
  SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Mouse hover and capture -----------------------------------------------

void NativeWindow::TrackMouseHover(unsigned ms) {
  // 0 in hover_ms_ stands for no request, so a delay of 0 is stored as 1.
  hover_ms_ = ms ? ms : 1;
  // A pointer already in the client area starts the wait now; otherwise the next client move does.
  if (mouse_inside_ && !last_move_nonclient_) RestartHoverTimer();
}

void NativeWindow::RestartHoverTimer() {
  CancelHoverTimer();
  hover_source_ = g_timeout_add(hover_ms_, [](gpointer p) -> gboolean {
    auto* self = static_cast<NativeWindow*>(p);
    // GLib drops the source on return, so its id must be forgotten or CancelHoverTimer would later
    // remove one that no longer exists. Both fields are reset before the message, so a handler may
    // ask for a new hover without it being wiped.
    self->hover_source_ = 0;
    self->hover_ms_ = 0;  // one report per request, as the toolkit re-arms on the next move
    self->SendMessage(WM_MOUSEHOVER, 0, MakeLParam(self->hover_point_.x, self->hover_point_.y));
    return G_SOURCE_REMOVE;
  }, this);
}

void NativeWindow::CancelHoverTimer() {
  // The id is zeroed in the same step, which makes repeated calls harmless.
  if (hover_source_) g_source_remove(std::exchange(hover_source_, 0));
}

void NativeWindow::SetCapture() {
  WindowHandle previous = WindowRegistry::capture();
  if (previous == this) return;
  // The old holder lets go first, getting its WM_CAPTURECHANGED and clearing the registry; the
  // other order would leave two windows with capture_ set.
  if (IsWindow(previous)) previous->ReleaseCapture();
  capture_ = true;
  WindowRegistry::set_capture(this);
}

void NativeWindow::ReleaseCapture() {
  if (!capture_) return;
  // Cleared before the message, so a handler that calls ReleaseCapture again returns at once.
  capture_ = false;
  if (WindowRegistry::capture() == this) WindowRegistry::set_capture(nullptr);
  SendMessage(WM_CAPTURECHANGED, 0, 0);
}

}  // namespace platform
