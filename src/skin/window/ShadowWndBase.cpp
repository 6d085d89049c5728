/*
 * Pairs a main window with a second window that shows its shadow. The main window is created
 * first, then the shadow, which registers itself as a message filter on it. From then on the main
 * window's messages reach FilterMessage, which moves, hides or destroys the shadow. The reference
 * to the main window is checked before each use, since that window can be gone first.
 */
#include "skin/window/ShadowWndBase.h"

#include "platform/window/WindowApi.h"

namespace ui {

using namespace platform;

Window::HWND ShadowWndBase::Create(HWND parent, const std::u16string& title, uint32_t style, uint32_t ex_style, bool,
                                   const Rect& rect) {
  HWND hwnd = Window::Create(parent, title, style, ex_style, false, rect);
  if (!hwnd) return nullptr;
  (new ShadowWindow(this))->Create();
  return hwnd;
}

ShadowWindow::ShadowWindow(Window* main) : main_(main) {}

ShadowWindow::~ShadowWindow() {
  if (Window* main = main_.get()) main->RemoveMessageFilter(this);
}

bool ShadowWindow::Create() {
  const uint32_t style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  // A failed creation deletes this object; only the handle may be used then.
  const WindowRef<ShadowWindow> self(this);
  HWND hwnd = Window::Create(nullptr, u"ShadowWindow", style, WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, true);
  if (!hwnd || !self.get()) return false;
  SetWindowMouseTransparent(hwnd, true);
  EnableWindow(hwnd, false);
  if (Window* main = main_.get()) {
    main->AddMessageFilter(this);
    // The main window may already be on screen with no further message due, so the shadow is
    // placed at once.
    if (IsWindowVisible(main->GetHWND())) FollowMain();
  }
  return true;
}

void ShadowWindow::FollowMain() {
  const Window* main_window = main_.get();
  if (!main_window) return;
  HWND main = main_window->GetHWND();
  if (!IsWindowVisible(main) || IsIconic(main) || !GetHWND()) return;
  // Without a compositor the shadow's translucent pixels would show as a
  // solid dark frame over whatever lies below: show none.
  if (!IsCompositingScreen()) return;
  platform::Rect r;
  platform::GetWindowRect(main, &r);
  const Rect m = GetShadowCorner();
  // Passing the main window as the insert-after handle puts the shadow directly below it. With
  // left and right margins of 10, a window at x 100 and 400 wide gets a shadow at x 90, 420 wide.
  SetWindowPos(GetHWND(), main, r.left - m.left, r.top - m.top, r.Width() + m.left + m.right,
               r.Height() + m.top + m.bottom, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void ShadowWindow::FilterMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
      // FollowMain returns early for a minimised window and would leave the shadow on screen, so
      // this case hides it.
      if (message == WM_SIZE && wparam == SIZE_MINIMIZED) {
        ShowWindow(false);
        break;
      }
      FollowMain();
      break;
    case WM_SHOWWINDOW:
      if (wparam) {
        FollowMain();
      } else {
        ShowWindow(false);
      }
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      // The main window is going (closing, or destroyed with its owner).
      if (Window* main = main_.get()) main->RemoveMessageFilter(this);
      ShowWindow(false);
      if (GetHWND()) DestroyWindow(GetHWND());
      break;
    default:
      break;
  }
}

}  // namespace ui
