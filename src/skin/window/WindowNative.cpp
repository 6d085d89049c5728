// The native side of ui::Window: creation, messages, showing, closing and
// painting. Input dispatch to controls lives in WindowInput.cpp.
#include <algorithm>

#include "base/ThreadManager.h"
#include "platform/window/TooltipWindow.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"
#include "skin/window/Window.h"

namespace ui {

using namespace platform;

namespace {

platform::Rect ToPlatform(const ui::Rect& r) { return platform::Rect{r.left, r.top, r.right, r.bottom}; }
ui::Rect FromPlatform(const platform::Rect& r) { return ui::Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Without CS_DBLCLKS the system sends no WM_LBUTTONDBLCLK, and DispatchMouse could not report
// kDoubleClick.
uint32_t Window::GetClassStyle() const { return CS_DBLCLKS; }

uint32_t Window::GetStyle() const {
  return GetWindowStyle(hwnd_) & ~WS_CAPTION;
}

Window::HWND Window::Create(HWND parent, const std::u16string& title, uint32_t style, uint32_t ex_style, bool layered,
                            const Rect& rect) {
  if (!RegisterWindowClass(GetWindowClassName(), GetClassStyle())) return nullptr;
  SetLayered(layered);
  if (layered) ex_style |= WS_EX_LAYERED;
  WindowCreateParams params;
  params.owner = parent;
  params.class_name = GetWindowClassName();
  params.title = title;
  params.style = style;
  params.ex_style = ex_style;
  params.rect = ToPlatform(rect);
  // On failure the window has destroyed itself and this object is gone.
  HWND hwnd = platform::CreateNativeWindow(this, params);
  if (GetWindowStyle(hwnd) & WS_CAPTION) SetWindowStyle(hwnd, GetWindowStyle(hwnd) & ~WS_CAPTION);
  return hwnd;
}

LRESULT Window::OnWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  // The first messages arrive before NativeWindow::Create has returned, so the handle is taken
  // from them. Handlers for WM_CREATE rely on it.
  if (!hwnd_) hwnd_ = hwnd;
  // Filters may remove themselves while they run.
  std::vector<MessageFilter*> filters = filters_;
  // The copy keeps the loop valid, and the lookup in the live list skips a filter that an earlier
  // one removed. Filters added meanwhile start with the next message. Their results are not used,
  // so a filter can watch a message but not stop it.
  for (MessageFilter* filter : filters)
    if (std::find(filters_.begin(), filters_.end(), filter) != filters_.end())
      filter->FilterMessage(message, wparam, lparam);
  bool done = false;
  LRESULT result = HandleMessage(message, wparam, lparam, done);
  *handled = done;
  return result;
}

void Window::OnWindowPaint(HWND, cairo_t* cr, const platform::Rect& dirty) { PaintWindow(cr, FromPlatform(dirty)); }

// The window object belongs to its native window and ends with it. It has to be created with new,
// and pointers to it are dead after this call.
void Window::OnFinalMessage(HWND) { delete this; }

LRESULT Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_SIZE:
      // A minimised window has no useful client size, so the last layout is kept.
      if (wparam != SIZE_MINIMIZED) ArrangeRoot();
      break;
    case WM_TIMER: {
      auto found = timers_.find(wparam);
      // A WM_TIMER can still be queued after its timer was killed, so an unknown identifier is no
      // error.
      if (found == timers_.end()) break;
      handled = true;
      // The identifier is read before the call and |found| is not used after it, so a control may
      // kill its own timer from OnTimer.
      found->second.control->OnTimer(found->second.id);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_MOUSEHOVER:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
      DispatchMouse(message, wparam, lparam);
      break;
    case WM_NCMOUSEMOVE:
      // The mouse went to the frame part: controls lose the hover.
      OnMouseLeave();
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
      DispatchKey(message, wparam, lparam);
      break;
    case WM_SETCURSOR:
      // The low word is the hit-test code, cast to signed because some codes are negative. Outside
      // the client area the default handling sets the cursor, for example the sizing arrows.
      if (static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lparam))) == HTCLIENT) OnSetCursor(&handled);
      break;
    case WM_CAPTURECHANGED:
      // The native capture is already gone here, so only the field is cleared. The control gets no
      // event about it.
      if (GetCapture()) capture_ = nullptr;
      break;
    case WM_DESTROY:
      HideToolTip();
      break;
    case WM_NCDESTROY:
      // Native timers end with their window, so the map is emptied without killing them one by
      // one. The null handle then turns later calls that check |hwnd_| into no-ops.
      timers_.clear();
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

// --- Showing, placing, closing --------------------------------------------

void Window::ShowWindow(bool show, bool take_focus) {
  // |take_focus| matters only when showing: true with false gives SW_SHOWNOACTIVATE, which leaves
  // the active window alone.
  platform::ShowWindow(hwnd_, show ? (take_focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void Window::ActiveWindow() {
  platform::SetForegroundWindow(hwnd_);
}

void Window::SetWindowTitle(const std::u16string& title) {
  SetTitle(title);
  platform::SetWindowText(hwnd_, title);
}

bool Window::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return platform::PostMessage(hwnd_, message, wparam, lparam);
}

LRESULT Window::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return platform::SendMessage(hwnd_, message, wparam, lparam);
}

bool Window::IsMaximized() const { return IsZoomed(hwnd_); }

Rect Window::GetWindowRect() const {
  platform::Rect r;
  platform::GetWindowRect(hwnd_, &r);
  return FromPlatform(r);
}

Rect Window::GetClientRect() const {
  platform::Rect r;
  platform::GetClientRect(hwnd_, &r);
  return FromPlatform(r);
}

void Window::SetPos(const Rect& rect, UINT flags, HWND insert_after) {
  Rect target = rect;
  // |rect| describes the visible content, so the shadow margins are added around it. With margins
  // of 10, content from 100 to 500 makes a window from 90 to 510.
  if (IsShadowAttached()) target.Inflate(GetShadowCorner());
  SetWindowPos(hwnd_, insert_after, target.left, target.top, target.Width(), target.Height(), flags);
}

void Window::CenterWindow() {
  if (!IsWindow(hwnd_)) return;
  const Rect window = GetWindowRect();
  HWND owner = GetWindowOwner(hwnd_);
  Rect work;
  Rect center_on;
  // A minimised owner has no meaningful position. The window is then centred in the work area of
  // the owner's monitor.
  if (owner && !IsIconic(owner)) {
    platform::Rect owner_rect;
    platform::GetWindowRect(owner, &owner_rect);
    center_on = FromPlatform(owner_rect);
    work = FromPlatform(GetMonitorWorkArea(owner));
  } else {
    work = FromPlatform(GetMonitorWorkArea(owner ? owner : hwnd_));
    center_on = work;
  }
  // Centred on 1800, a window 400 wide starts at 1600 and would end at 2000. In a work area that
  // ends at 1920 the check below moves it back to 1520.
  int left = (center_on.left + center_on.right) / 2 - window.Width() / 2;
  int top = (center_on.top + center_on.bottom) / 2 - window.Height() / 2;
  if (left < work.left) left = work.left;
  else if (left + window.Width() > work.right) left = work.right - window.Width();
  if (top < work.top) top = work.top;
  else if (top + window.Height() > work.bottom) top = work.bottom - window.Height();
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Closing fades the root out first where the screen composites, which is
// what makes a fade visible at all; elsewhere the window closes at once.
void Window::Close(int result) {
  if (!IsWindow(hwnd_)) return;
  Control* root = GetRoot();
  if (!root || !IsCompositingScreen()) {
    // Posted, not sent: Close is often called from a control's own handler, which must return
    // before the window and its controls are destroyed.
    PostMessage(WM_CLOSE, static_cast<WPARAM>(result), 0);
    return;
  }
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step) {
    // The six steps give alpha values of 213, 170, 128, 85, 43 and 0.
    const int alpha = 255 - 255 * step / kSteps;
    base::ThreadManager::PostDelayedTask(base::kThreadUI, ToWeakCallback([this, alpha] {
      // The root is looked up anew at each step, since it may have been replaced or removed since
      // Close was called.
      if (Control* r = GetRoot()) {
        r->SetAlpha(alpha);
        // Steps are spaced by a seventh of the delay, so the fully transparent one comes before
        // the close message.
        r->Invalidate();
      }
    }), std::chrono::milliseconds(kFadeCloseDelayMs * step / (kSteps + 1)));
  }
  base::ThreadManager::PostDelayedTask(base::kThreadUI, ToWeakCallback([this, result] {
    PostMessage(WM_CLOSE, static_cast<WPARAM>(result), 0);
  }), std::chrono::milliseconds(kFadeCloseDelayMs));
}

// Filters are held as plain pointers and not owned, so they have to be removed before they are
// destroyed. Adding one twice has no effect.
void Window::AddMessageFilter(MessageFilter* filter) {
  if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void Window::RemoveMessageFilter(MessageFilter* filter) { std::erase(filters_, filter); }

// --- Painting -------------------------------------------------------------

void Window::ArrangeRoot() {
  // Cleared before the layout runs, so a NeedArrange raised while controls are being placed is
  // kept for the next paint.
  set_arrange_needed(false);
  Control* root = GetRoot();
  if (!root || !hwnd_) return;
  Rect client = GetClientRect();
  root->SetPos(client);
}

void Window::PaintWindow(cairo_t* cr, const Rect& dirty) {
  Control* root = GetRoot();
  if (!root) return;
  // The comparison also catches a client area that changed without anyone marking the layout as
  // stale.
  if (arrange_needed() || root->GetPos() != GetClientRect()) ArrangeRoot();
  root->Paint(cr, dirty);
  // Overlays follow the root in the order they were added, so the last one ends up on top.
  for (Control* overlay : overlays_) overlay->Paint(cr, dirty);
  // Comes last because it fills in beneath whatever has been painted so far.
  RepairAlpha(cr, dirty);
}

// Text and shapes drawn without a background leave the alpha channel empty;
// inside the content the window is made opaque (over black, as a bitmap
// with its alpha forced to 255 would show). With the shadow attached the
// content is the area inside the shadow margins, less the squares at the
// bitmap's corners (margin + 1) where the rounded border corners lie;
// without it, the root's area shrunk by the alpha-fix insets when any is set.
void Window::RepairAlpha(cairo_t* cr, const Rect& dirty) {
  Control* root = GetRoot();
  if (!root || !IsLayered() || !platform::HasAlphaChannel(hwnd_)) return;
  const Rect client = GetClientRect();
  Rect area;
  Rect corners;
  if (IsShadowAttached()) {
    if (root->GetRenderOffset() != Point{}) return;
    area = client;
    area.Deflate(GetShadowCorner());
    const Rect m = GetShadowCorner();
    corners = Rect{m.left + 1, m.top + 1, m.right + 1, m.bottom + 1};
  } else {
    const Rect& fix = GetAlphaFixCorner();
    if (fix.left <= 0 && fix.top <= 0 && fix.right <= 0 && fix.bottom <= 0) return;
    area = root->GetPos();
    area.Deflate(fix);
  }
  area = area.Intersect(dirty);
  if (area.IsEmpty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
  if (corners != Rect{}) {
    // Even-odd: the corner squares are cut out of the area.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const int w = client.Width();
    const int h = client.Height();
    const Rect squares[] = {{0, 0, corners.left, corners.top},
                            {w - corners.right, 0, w, corners.top},
                            {0, h - corners.bottom, corners.left, h},
                            {w - corners.right, h - corners.bottom, w, h}};
    for (const Rect& square : squares) {
      Rect cut = square.Intersect(area);
      if (!cut.IsEmpty()) cairo_rectangle(cr, cut.left, cut.top, cut.Width(), cut.Height());
    }
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace ui
