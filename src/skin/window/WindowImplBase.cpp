#include "skin/window/WindowImplBase.h"

#include <algorithm>

#include "platform/window/WindowApi.h"
#include "skin/controls/Box.h"
#include "skin/controls/Button.h"
#include "skin/controls/Control.h"
#include "skin/controls/Layout.h"
#include "skin/layout/WindowBuilder.h"
#include "skin/window/ShadowBox.h"

namespace ui {

using namespace platform;

namespace {

// Room offered to EstimateSize in both directions, meant to be so large that the content is
// measured at its own size rather than at the window's.
constexpr int kEstimateLimit = 99999;

}  // namespace

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_CREATE:
      handled = true;
      return OnCreate();
    case WM_NCHITTEST:
      handled = true;
      return HitTest(Point{GetXLParam(lparam), GetYLParam(lparam)});
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MinMaxInfo*>(lparam));
      break;
    // Runs before the base class arranges the root for the same message, so the new shadow margins
    // already count in that layout.
    case WM_SIZE:
      OnSize(wparam, LoWord(static_cast<uintptr_t>(lparam)), HiWord(static_cast<uintptr_t>(lparam)));
      break;
    // Answering 1 here keeps the default handling from drawing a system frame on activation
    // changes. A minimised window is left to the default.
    case WM_NCACTIVATE:
      if (!IsIconic(GetHWND())) {
        handled = true;
        return 1;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      handled = true;  // no maximise or restore from the caption
      return 0;
    case WM_SYSCOMMAND:
      OnSysCommand(wparam, handled);
      if (handled) return 0;
      break;
    case WM_CLOSE:
      OnCloseMessage(wparam, lparam, handled);
      if (handled) return 0;
      break;
    default:
      break;
  }
  return Window::HandleMessage(message, wparam, lparam, handled);
}

// The default lets the close go on. An override that sets |handled| stops OnCloseMessage before
// listeners are told or control states are reset.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

// --- Creation -----------------------------------------------------------------

LRESULT WindowImplBase::OnCreate() {
  HWND hwnd = GetHWND();
  SetWindowStyle(hwnd, GetStyle());
  SetHasSystemWindow(true);
  std::unique_ptr<Control> root = LoadWindowLayout(*this);
  if (!root) return -1;
  if (!GetTitle().empty()) SetWindowText(hwnd, GetTitle());
  // "size" of the layout: the window takes it before the content is attached.
  const Size init = GetInitSize();
  if (init.cx > 0 && init.cy > 0)
    SetWindowPos(hwnd, nullptr, 0, 0, init.cx, init.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetRoot(std::move(root));
  if (IsShadowAttached()) {
    std::unique_ptr<Box> box = WrapInShadowBox(*this, ReleaseRoot());
    shadow_box_ = box.get();
    SetRoot(std::move(box));
  }
  GetRoot()->SetHost(this);
  ArrangeRoot();
  InitWindow();
  if (!IsWindow(hwnd) || !GetRoot()) return 0;
  Control* content = GetRoot();
  if (content->GetFixedWidth() == Control::kAuto || content->GetFixedHeight() == Control::kAuto) AutoSize(false);
  WireSystemButtons();
  UpdateWindowSizeLimits(hwnd);
  return 0;
}

// Measures the root, clamps the result to its limits and resizes the window. With an estimate of
// 300 and a minimum width of 320, the window becomes 320 wide.
void WindowImplBase::AutoSize(bool keep_position) {
  Control* root = GetRoot();
  if (!root) return;
  Size size = root->EstimateSize(Size{kEstimateLimit, kEstimateLimit});
  size.cx = std::max(size.cx, root->GetMinWidth());
  size.cy = std::max(size.cy, root->GetMinHeight());
  // A negative maximum width stands for no limit.
  if (root->GetMaxWidth() >= 0) size.cx = std::min(size.cx, root->GetMaxWidth());
  size.cy = std::min(size.cy, root->GetMaxHeight());
  if (size.cx <= 0 || size.cy <= 0) return;
  const Rect now = GetWindowRect();
  if (keep_position)
    SetWindowPos(GetHWND(), nullptr, now.left, now.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  else
    SetWindowPos(GetHWND(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // Arranges directly instead of counting on a size message, so the layout is current even if the
  // measured size equals the old one.
  ArrangeRoot();
}

void WindowImplBase::NeedArrange() {
  Window::NeedArrange();
  Control* root = GetRoot();
  HWND hwnd = GetHWND();
  // Resizing arranges the root, which can call back into this method; |auto_sizing_| ends that
  // recursion. Maximised and minimised windows keep the size the system gave them.
  if (!root || !hwnd || auto_sizing_ || IsZoomed(hwnd) || IsIconic(hwnd)) return;
  if (root->GetFixedWidth() != Control::kAuto && root->GetFixedHeight() != Control::kAuto) return;
  auto_sizing_ = true;
  AutoSize(true);
  auto_sizing_ = false;
}

void WindowImplBase::WireSystemButtons() {
  for (const char16_t* name : {u"closebtn", u"minbtn", u"maxbtn", u"restorebtn"}) {
    // A layout may lack some of these buttons. The cast of a null pointer yields null, so a
    // missing one is skipped like a control of another type.
    Control* button = FindControl(name);
    // Buttons over a plain control; the container forms get no handler.
    if (!dynamic_cast<Button*>(button)) continue;
    std::u16string which = name;
    button->AttachEvent(EventType::kClick,
                        ToWeakCallback([this, which](const EventArgs&) { return OnSystemButtonClick(which); }));
  }
}

bool WindowImplBase::OnSystemButtonClick(const std::u16string& name) {
  Control* max = FindControl(u"maxbtn");
  Control* restore = FindControl(u"restorebtn");
  if (name == u"closebtn") {
    // The 1 travels as the wparam of WM_CLOSE and reaches kWindowClose listeners, while a close
    // through WM_SYSCOMMAND arrives there with 0.
    Close(1);
  } else if (name == u"minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == u"maxbtn") {
    // The two buttons swap only as a pair. A layout with just one of them keeps it visible in both
    // states.
    if (max && restore) {
      max->SetVisible(false);
      restore->SetVisible(true);
    }
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == u"restorebtn") {
    if (max && restore) {
      max->SetVisible(true);
      restore->SetVisible(false);
    }
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  return true;
}

// --- Frame ---------------------------------------------------------------------

LRESULT WindowImplBase::HitTest(Point screen_point) {
  // The control lookup further down works on arranged positions, so a pending layout is done
  // first.
  if (arrange_needed()) ArrangeRoot();
  const Rect window = GetWindowRect();
  const Point p{screen_point.x - window.left, screen_point.y - window.top};
  Rect client = GetClientRect();
  // Zones are measured from the visible content's edge, not from the outer edge of the shadow.
  if (IsShadowAttached()) client.Deflate(GetShadowCorner());
  const Rect& s = GetSizeBox();
  if (!IsMaximized()) {
    // Picks a corner or the middle within a top or bottom band. With a client from 10 to 390 and
    // sizing widths of 4, x from 10 to 13 is left and 387 to 390 is right.
    auto column = [&](LRESULT left, LRESULT right, LRESULT middle) -> LRESULT {
      if (p.x >= client.left && p.x < client.left + s.left) return left;
      if (p.x > client.right - s.right && p.x <= client.right) return right;
      return middle;
    };
    // The horizontal bands are tested before the sides, otherwise the corners would be reported as
    // plain left or right.
    if (p.y < client.top + s.top) {
      if (p.y < client.top) return HTCLIENT;
      return column(HTTOPLEFT, HTTOPRIGHT, HTTOP);
    }
    if (p.y > client.bottom - s.bottom) {
      if (p.y > client.bottom) return HTCLIENT;
      return column(HTBOTTOMLEFT, HTBOTTOMRIGHT, HTBOTTOM);
    }
    if (p.x < client.left + s.left) return p.x >= client.left ? HTLEFT : HTCLIENT;
    if (p.x > client.right - s.right) return p.x <= client.right ? HTRIGHT : HTCLIENT;
  }
  const Rect& cap = GetCaptionRect();
  // |cap| is not a plain rectangle: left, top and right are insets from the content's edges, while
  // bottom is measured down from the content's top.
  if (p.x >= client.left + cap.left && p.x < client.right - cap.right && p.y >= client.top + cap.top &&
      p.y < client.top + cap.bottom) {
    Control* control = FindControlAt(p);
    // Controls that want the press themselves, and spots without a control, stay client area so
    // their mouse messages still arrive.
    if (control && !control->TakesCaptionPress()) return HTCAPTION;
  }
  return HTCLIENT;
}

void WindowImplBase::OnGetMinMaxInfo(MinMaxInfo* info) {
  // Without a system frame a maximised window could cover the whole monitor, so it is held to the
  // work area.
  const platform::Rect work = GetMonitorWorkArea(GetHWND());
  info->max_position = platform::Point{work.left, work.top};
  info->max_size = platform::Point{work.Width(), work.Height()};
  const Size min = GetMinInfo();
  const Size max = GetMaxInfo();
  // Zero or negative limits leave the value already in |info| untouched.
  if (min.cx > 0) info->min_track_size.x = min.cx;
  if (min.cy > 0) info->min_track_size.y = min.cy;
  if (max.cx > 0) info->max_track_size.x = max.cx;
  if (max.cy > 0) info->max_track_size.y = max.cy;
}

void WindowImplBase::ApplyShadowMargins(const Rect& margins) {
  SetShadowCornerInEffect(margins);
  // The margins in effect are recorded even without a box, as happens when a size message comes
  // before the root is wrapped.
  if (!shadow_box_) return;
  shadow_box_->GetLayout()->SetPadding(margins);
  if (IsDefaultShadow() && shadow_box_->GetCount() > 0)
    shadow_box_->GetItemAt(0)->SetBorderRound(margins == Rect{} ? Size{} : kDefaultShadowRound);
  NeedArrange();
}

void WindowImplBase::OnSize(WPARAM kind, int width, int height) {
  if (IsShadowAttached() && kind == SIZE_MAXIMIZED) ApplyShadowMargins(Rect{});
  if (IsShadowAttached() && kind == SIZE_RESTORED) ApplyShadowMargins(GetShadowCornerGiven());
  if (kind != SIZE_MINIMIZED) {
    const Size round = GetRoundCorner();
    if (round.cx != 0 || round.cy != 0) SetRoundWindowRegion(GetHWND(), width + 1, height + 1, round.cx, round.cy);
  }
}

void WindowImplBase::OnSysCommand(WPARAM command, bool& handled) {
  // The system uses the low four bits of the command internally, so 0xF063 must also count as
  // SC_CLOSE, 0xF060.
  if ((command & 0xFFF0) == SC_CLOSE) {
    handled = true;
    SendMessage(WM_CLOSE, 0, 0);
  }
}

void WindowImplBase::OnCloseMessage(WPARAM wparam, LPARAM lparam, bool& handled) {
  OnClose(WM_CLOSE, wparam, lparam, handled);
  if (handled || !IsWindow(GetHWND())) return;
  if (Control* root = GetRoot()) {
    // A listener may delete this window. The flag is fetched beforehand, since members can't be
    // read afterwards to find out.
    const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
    root->RaiseEvent(EventType::kWindowClose, static_cast<intptr_t>(wparam));
    if (alive.expired()) return;
  }
  ResetControlStates();
  // A hidden or minimised owner stays so (a toast over the hidden login
  // window must not bring it back over the game).
  if (HWND owner = GetWindowOwner(GetHWND())) platform::SetFocus(owner);
}

}  // namespace ui
