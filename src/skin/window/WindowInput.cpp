// ui::Window as the controls' host: input dispatch, hover and tooltips,
// focus, capture, timers, cursor, clipboard and invalidation.
#include <algorithm>
#include <cstdint>

#include "platform/window/Clipboard.h"
#include "platform/window/TooltipWindow.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"
#include "skin/window/Window.h"

namespace ui {

using namespace platform;

namespace {

// Works on the key flags that mouse messages carry in wparam. Alt is not among them, so it is not
// reported here.
uint32_t ModifiersOf(WPARAM mouse_flags) {
  uint32_t modifiers = 0;
  if (mouse_flags & MK_SHIFT) modifiers |= modifiers::kShift;
  if (mouse_flags & MK_CONTROL) modifiers |= modifiers::kControl;
  return modifiers;
}

// The coordinates are signed: under capture the mouse can be left of or above the client area,
// which gives negative values.
Point PointOf(LPARAM lparam) { return Point{GetXLParam(lparam), GetYLParam(lparam)}; }

}  // namespace

int Window::GetWorkAreaHeight() const { return hwnd_ ? GetMonitorWorkArea(hwnd_).Height() : 0; }

// --- ControlHost ------------------------------------------------------------

void Window::Invalidate(const Rect& rect) {
  if (!hwnd_) return;
  platform::Rect r{rect.left, rect.top, rect.right, rect.bottom};
  InvalidateRect(hwnd_, &r);
}

// Only marks the layout as stale and asks for a repaint. The arranging happens later in
// PaintWindow, or sooner if a hit test comes first, so several changes in a row cost one layout.
void Window::NeedArrange() {
  set_arrange_needed(true);
  if (hwnd_) InvalidateRect(hwnd_, nullptr);
}

bool Window::SetTimer(Control* control, int timer_id, int interval_ms) {
  if (!hwnd_ || !control) return false;
  // Setting a timer again with the same control and identifier replaces the running one instead of
  // adding a second.
  KillTimer(control, timer_id);
  // Controls choose their identifiers independently and may pick the same number, so each timer
  // gets a native identifier of its own and |timers_| maps it back.
  const uintptr_t native_id = NextTimerId();
  timers_[native_id] = TimerKey{control, timer_id};
  // An interval of zero or less becomes 1 ms.
  return platform::SetTimer(hwnd_, native_id, static_cast<unsigned>(std::max(1, interval_ms)));
}

// A fresh identifier at or above kFirstControlTimerId; after wrapping
// around, the ones still running are skipped.
uintptr_t Window::NextTimerId() {
  uintptr_t id = next_timer_id_;
  while (timers_.count(id)) id = id == UINTPTR_MAX ? kFirstControlTimerId : id + 1;
  // Adding 1 to the largest value would wrap to 0, below the range kept for controls, so the count
  // restarts at its lower end.
  next_timer_id_ = id == UINTPTR_MAX ? kFirstControlTimerId : id + 1;
  return id;
}

bool Window::IsOnScreen() const {
  return hwnd_ && platform::IsWindowVisible(hwnd_) && !platform::IsIconic(hwnd_);
}

void Window::KillTimer(Control* control, int timer_id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    // SetTimer leaves at most one entry per pair, so the search can stop here. It also has to,
    // because the erase invalidates |it|.
    if (it->second.control == control && it->second.id == timer_id) {
      platform::KillTimer(hwnd_, it->first);
      timers_.erase(it);
      return;
    }
  }
}

void Window::SetFocus(Control* control) {
  if (control == focus_) return;
  Control* old = focus_;
  // The new focus is stored before the old control hears about the loss, so its handler sees the
  // final state and may itself call SetFocus.
  focus_ = control;
  if (old) {
    EventArgs args;
    args.type = EventType::kKillFocus;
    args.sender = old;
    old->HandleEvent(args);
  }
  // The old control's handler may have moved the focus again.
  if (focus_ != control || !control) return;
  EventArgs args;
  args.type = EventType::kSetFocus;
  args.sender = control;
  control->HandleEvent(args);
}

void Window::SetCapture(Control* control) {
  // |capture_| directs events inside this window, while the native capture keeps mouse messages
  // coming when the pointer leaves it.
  capture_ = control;
  if (hwnd_) platform::SetCapture(hwnd_);
}

void Window::ReleaseCapture() {
  // Cleared before the native release, so the resulting WM_CAPTURECHANGED finds nothing left to
  // do. Another window's capture is not touched.
  capture_ = nullptr;
  if (hwnd_ && platform::GetCapture() == hwnd_) platform::ReleaseCapture(hwnd_);
}

void Window::SetCursor(CursorType cursor) {
  static const Cursor kCursors[] = {Cursor::kArrow, Cursor::kHand, Cursor::kIBeam};
  // The enumerator's value is the index, so the table has to keep the order of CursorType and
  // needs an entry for each value passed in.
  SetWindowCursor(hwnd_, kCursors[static_cast<int>(cursor)]);
}

std::u16string Window::GetClipboardText() { return platform::GetClipboardText(); }
void Window::SetClipboardText(const std::u16string& text) { platform::SetClipboardText(text); }

void Window::SetImeCaretRect(const Rect& rect) {
  platform::SetImeCursorRect(hwnd_, platform::Rect{rect.left, rect.top, rect.right, rect.bottom});
}

void Window::AddOverlay(Control* overlay) {
  // Null and already listed overlays are ignored. The order of adding matters: the last one is
  // painted on top and is asked first for hits.
  if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) {
    overlays_.push_back(overlay);
    overlay->Invalidate();
  }
}

void Window::RemoveOverlay(Control* overlay) {
  std::erase(overlays_, overlay);
  if (hwnd_) InvalidateRect(hwnd_, nullptr);
}

void Window::DropNativeReferences(Control* control) {
  // Pointers to the control are dropped without sending it a leave event, unlike in SetHover.
  if (hover_ == control) hover_ = nullptr;
  if (tooltip_control_ == control) {
    tooltip_control_ = nullptr;
    HideToolTip();
  }
  std::erase(overlays_, control);
  // A control can own several timers, so the whole map is walked. The erase returns the next valid
  // position.
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.control == control) {
      platform::KillTimer(hwnd_, it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- Dispatch -----------------------------------------------------------------

Control* Window::FindControlAt(Point point) const {
  // Goes from the topmost overlay down, the reverse of the painting order, and tries the root
  // last.
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
    if (Control* found = (*it)->FindControlAt(point)) return found;
  return GetRoot() ? GetRoot()->FindControlAt(point) : nullptr;
}

void Window::SetHover(Control* control, Point point) {
  if (control == hover_) return;
  Control* old = hover_;
  hover_ = control;
  if (old) {
    HideToolTip();
    EventArgs args;
    args.type = EventType::kMouseLeave;
    args.sender = old;
    args.mouse = point;
    old->HandleEvent(args);
  }
  // The leave handler may have moved the hover elsewhere; the enter event is sent only if this
  // control still has it.
  if (hover_ == control && control) {
    EventArgs args;
    args.type = EventType::kMouseEnter;
    args.sender = control;
    args.mouse = point;
    control->HandleEvent(args);
  }
}

void Window::OnMouseMove(Point point) {
  // The mouse has to rest again before the next tooltip.
  if (hwnd_) platform::TrackMouseHover(hwnd_, kHoverDelayMs);
  Control* capture = GetCapture();
  if (!capture) SetHover(FindControlAt(point), point);
  Control* target = capture ? capture : hover_;
  if (!target) return;
  EventArgs args;
  args.type = EventType::kMouseMove;
  args.sender = target;
  args.mouse = point;
  target->HandleEvent(args);
}

void Window::OnMouseLeave() {
  HideToolTip();
  if (!GetCapture()) SetHover(nullptr, Point{});
}

void Window::OnMouseHover(Point point) {
  Control* control = GetCapture() ? nullptr : FindControlAt(point);
  if (!control) return;
  // The hover handler may destroy the control, so its flag is held across the call and checked
  // before the tooltip text is asked for.
  const std::weak_ptr<base::WeakFlag> alive = control->GetWeakFlag();
  EventArgs args;
  args.type = EventType::kMouseHover;
  args.sender = control;
  args.mouse = point;
  control->HandleEvent(args);
  if (alive.expired() || !hwnd_) return;
  const std::u16string text = control->GetToolTipText();
  if (text.empty()) return;
  if (!tooltip_) tooltip_ = std::make_unique<TooltipWindow>();
  tooltip_control_ = control;
  platform::Point cursor = GetCursorPos();
  const Rect& rect = control->GetPos();
  // The control's centre in screen coordinates. A control from 100 to 180 across and 40 to 64 down
  // gives client point 140, 52 before the conversion.
  const platform::Point center =
      ClientToScreen(hwnd_, platform::Point{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2});
  // Placed 20 pixels below the pointer position so the pointer does not cover the text.
  tooltip_->Show(text, platform::Point{cursor.x, cursor.y + 20}, kToolTipWidth, center);
}

void Window::HideToolTip() {
  tooltip_control_ = nullptr;
  // The tooltip window is only hidden and is used again for the next text.
  if (tooltip_) tooltip_->Hide();
}

void Window::OnSetCursor(bool* handled) {
  const platform::Point cursor = ScreenToClient(hwnd_, GetCursorPos());
  Control* control = GetCapture() ? GetCapture() : FindControlAt(Point{cursor.x, cursor.y});
  // With no control under the pointer |handled| stays as it was, which leaves the cursor to the
  // default handling.
  if (!control) return;
  EventArgs args;
  args.type = EventType::kSetCursor;
  args.sender = control;
  args.mouse = Point{cursor.x, cursor.y};
  control->HandleEvent(args);
  *handled = true;
}

void Window::DispatchMouse(UINT message, WPARAM wparam, LPARAM lparam) {
  Point point = PointOf(lparam);
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return;
    case WM_MOUSEHOVER:
      OnMouseHover(point);
      return;
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, whereas the button messages are already relative
      // to the client area.
      const platform::Point client = ScreenToClient(hwnd_, platform::Point{point.x, point.y});
      point = Point{client.x, client.y};
      break;
    }
    default:
      break;
  }
  // Reached by button and wheel messages only, since the move, leave and hover cases have
  // returned.
  HideToolTip();
  EventArgs args;
  args.mouse = point;
  args.modifiers = ModifiersOf(wparam);
  switch (message) {
    case WM_LBUTTONDOWN: args.type = EventType::kButtonDown; break;
    case WM_LBUTTONDBLCLK: args.type = EventType::kDoubleClick; break;
    case WM_LBUTTONUP: args.type = EventType::kButtonUp; break;
    case WM_RBUTTONDOWN: args.type = EventType::kRButtonDown; break;
    case WM_RBUTTONUP: args.type = EventType::kRButtonUp; break;
    case WM_MOUSEWHEEL:
      args.type = EventType::kScrollWheel;
      args.wheel_delta = GetWheelDelta(wparam);
      break;
    default: return;
  }
  Control* target = GetCapture() ? GetCapture() : FindControlAt(point);
  if (args.type == EventType::kButtonDown || args.type == EventType::kDoubleClick) {
    // A press always lands on the hovered control, even without a move first.
    if (!GetCapture()) SetHover(target, point);
    // A press on an empty spot takes the focus away from the control that had it.
    if (!target) SetFocus(nullptr);
  }
  if (!target) return;
  args.sender = target;
  target->HandleEvent(args);
}

void Window::DispatchKey(UINT message, WPARAM wparam, LPARAM) {
  // Keys go to the focused control wherever the pointer is, and are dropped when nothing has the
  // focus.
  Control* target = GetFocus();
  if (!target) return;
  EventArgs args;
  args.sender = target;
  switch (message) {
    case WM_KEYDOWN: args.type = EventType::kKeyDown; break;
    case WM_KEYUP: args.type = EventType::kKeyUp; break;
    case WM_SYSKEYDOWN: args.type = EventType::kSysKey; break;
    case WM_CHAR:
    case WM_SYSCHAR:
      args.type = EventType::kChar;
      // One message holds one UTF-16 unit, so a character outside the basic plane comes as two
      // kChar events.
      args.text = std::u16string(1, static_cast<char16_t>(wparam));
      break;
    default: return;
  }
  args.key = static_cast<int>(wparam);
  target->HandleEvent(args);
}

void Window::ResetControlStates() {
  HideToolTip();
  if (Control* capture = GetCapture()) {
    EventArgs args;
    args.type = EventType::kButtonUp;
    args.sender = capture;
    // The made-up release lies outside the client area, so a pressed control can end its press
    // without taking it for a click. It is sent while the capture is still set, as a real release
    // would be.
    args.mouse = Point{-1, -1};
    capture->HandleEvent(args);
  }
  ReleaseCapture();
  SetHover(nullptr, Point{});
  SetFocus(nullptr);
}

}  // namespace ui
