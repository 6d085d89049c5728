/*
 * Forwards free-function calls on a window handle to the NativeWindow behind it, after checking
 * with WindowRegistry that the handle is still live. Calls run directly on the window, except
 * posted messages, which travel as a task to the UI loop and are checked again on arrival. That
 * second check compares serial numbers, since an address alone cannot tell a window from a later
 * one in the same place. For many setters a true result means only that the window was live when
 * called.
 */
#include "platform/window/WindowApi.h"

#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowRegistry.h"

namespace platform {

// The handle is looked up in the registry, where serial 0 stands for no live window. Callers must
// do this before using the pointer.
bool IsWindow(WindowHandle window) { return window && WindowRegistry::SerialOf(window) != 0; }

WindowHandle CreateNativeWindow(WindowDelegate* delegate, const WindowCreateParams& params) {
  return NativeWindow::Create(delegate, params);
}

void* GetChildViewParent(WindowHandle window) { return IsWindow(window) ? window->ContainerWidget() : nullptr; }

namespace {

// The data of an owning message while it travels: freed unless the message
// is delivered, whichever copy of the posted task goes last.
class MessageData {
 public:
  // Held through a shared_ptr, because the task closure is copied and the deleter must still run
  // at most once. Copying the object itself is disabled for the same reason.
  MessageData(LPARAM data, MessageDataDeleter deleter) : data_(data), deleter_(deleter) {}
  ~MessageData() {
    if (deleter_) deleter_(data_);
  }
  MessageData(const MessageData&) = delete;
  MessageData& operator=(const MessageData&) = delete;
  // The receiver owns the data from now on.
  void HandOver() { deleter_ = nullptr; }

 private:
  LPARAM data_;
  MessageDataDeleter deleter_;
};

// Returns true once the task is queued, which does not promise delivery: the window may be
// destroyed before the task runs. On every path without delivery, the last closure to go releases
// the data.
bool Post(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam, std::shared_ptr<MessageData> data) {
  uint64_t serial = window ? WindowRegistry::SerialOf(window) : 0;
  if (!serial) return false;
  // Delivered only to the very window it was posted to: a window destroyed
  // meanwhile (and any later one at the same address) does not get it.
  base::Closure deliver = [window, serial, message, wparam, lparam, data = std::move(data)] {
    if (WindowRegistry::SerialOf(window) != serial) return;
    // Ownership passes before the handler runs, because the handler may free the data. Releasing
    // it afterwards would leave the deleter armed during the call.
    if (data) data->HandOver();
    window->SendMessage(message, wparam, lparam);
  };
  // The closure is passed without a move, so it is still intact for the fallback below if this
  // post is refused.
  if (base::ThreadManager::PostTask(base::kThreadUI, deliver)) return true;
  // When the thread manager does not take the task, the calling thread's own loop serves instead,
  // but only if it is a UI loop. Any other thread gets false, and the data is freed as the closure
  // goes out of scope.
  base::MessageLoop* loop = base::MessageLoop::Current();
  if (!loop || loop->kind() != base::MessageLoop::Kind::kUI) return false;
  loop->PostTask(std::move(deliver));
  return true;
}

}  // namespace

bool PostMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam) {
  return Post(window, message, wparam, lparam, nullptr);
}

bool PostMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam, MessageDataDeleter deleter) {
  // With a deleter the caller gives up the data at once, even when the result is false, so it must
  // not free it again. Without one, lparam is treated as a plain value and nothing is ever freed.
  auto data = deleter ? std::make_shared<MessageData>(lparam, deleter) : nullptr;
  return Post(window, message, wparam, lparam, std::move(data));
}

// Runs the handler before returning, on the calling thread. A 0 may be the handler's answer or
// mean that the window is gone.
LRESULT SendMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam) {
  return IsWindow(window) ? window->SendMessage(message, wparam, lparam) : 0;
}

bool SetTimer(WindowHandle window, uintptr_t id, unsigned ms) {
  if (!IsWindow(window)) return false;
  window->SetTimer(id, ms);
  return true;
}

bool KillTimer(WindowHandle window, uintptr_t id) { return IsWindow(window) && window->KillTimer(id); }

bool ShowWindow(WindowHandle window, int command) { return IsWindow(window) && window->ShowWindow(command); }

bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int cx, int cy, UINT flags) {
  return IsWindow(window) && window->SetWindowPos(insert_after, x, y, cx, cy, flags);
}

bool MoveWindow(WindowHandle window, int x, int y, int cx, int cy) {
  // SWP_NOZORDER accompanies the null insert_after, so the move is not meant to change stacking,
  // and SWP_NOACTIVATE keeps it from asking for activation.
  return SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool DestroyWindow(WindowHandle window) {
  if (!IsWindow(window)) return false;
  window->Destroy();
  return true;
}

// On false, *rect is left untouched, so callers must check the result or initialise it first.
bool GetWindowRect(WindowHandle window, Rect* rect) {
  if (!IsWindow(window) || !rect) return false;
  *rect = window->GetWindowRect();
  return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  if (!IsWindow(window) || !rect) return false;
  *rect = window->GetClientRect();
  return true;
}

bool IsWindowVisible(WindowHandle window) { return IsWindow(window) && window->IsVisible(); }
bool IsIconic(WindowHandle window) { return IsWindow(window) && window->IsMinimized(); }
bool IsZoomed(WindowHandle window) { return IsWindow(window) && window->IsMaximized(); }

bool SetWindowText(WindowHandle window, const std::u16string& text) {
  if (!IsWindow(window)) return false;
  window->SetTitle(text);
  return true;
}

std::u16string GetWindowText(WindowHandle window) { return IsWindow(window) ? window->GetTitle() : std::u16string(); }

WindowHandle GetWindowOwner(WindowHandle window) { return IsWindow(window) ? window->GetOwner() : nullptr; }

// The result says whether the window was live, not whether it was enabled before.
bool EnableWindow(WindowHandle window, bool enable) {
  if (!IsWindow(window)) return false;
  window->Enable(enable);
  return true;
}

bool IsWindowEnabled(WindowHandle window) { return IsWindow(window) && window->IsEnabled(); }

bool InvalidateRect(WindowHandle window, const Rect* rect) {
  if (!IsWindow(window)) return false;
  window->Invalidate(rect);
  return true;
}

uint32_t GetWindowStyle(WindowHandle window) { return IsWindow(window) ? window->GetStyle() : 0; }

bool SetWindowStyle(WindowHandle window, uint32_t style) {
  if (!IsWindow(window)) return false;
  window->SetStyle(style);
  return true;
}

bool HasAlphaChannel(WindowHandle window) { return IsWindow(window) && window->HasAlphaChannel(); }

bool UpdateWindowSizeLimits(WindowHandle window) {
  if (!IsWindow(window)) return false;
  window->UpdateSizeLimits();
  return true;
}

bool SetRoundWindowRegion(WindowHandle window, int width, int height, int ellipse_w, int ellipse_h) {
  if (!IsWindow(window)) return false;
  window->SetRoundRegion(width, height, ellipse_w, ellipse_h);
  return true;
}

bool SetWindowMouseTransparent(WindowHandle window, bool transparent) {
  if (!IsWindow(window)) return false;
  window->SetMouseTransparent(transparent);
  return true;
}

bool SaveWindowImage(WindowHandle window, const std::u16string& path) {
  return IsWindow(window) && window->SaveImage(path);
}

// Client coordinates start at the window rectangle's top-left corner, with no frame offset. For a
// window at 100,50 the screen point 130,70 becomes 30,20. For a dead window the point comes back
// unchanged.
Point ScreenToClient(WindowHandle window, Point point) {
  if (!IsWindow(window)) return point;
  Rect r = window->GetWindowRect();
  return Point{point.x - r.left, point.y - r.top};
}

// The inverse of ScreenToClient: with the window at 100,50, the client point 30,20 becomes 130,70.
Point ClientToScreen(WindowHandle window, Point point) {
  if (!IsWindow(window)) return point;
  Rect r = window->GetWindowRect();
  return Point{point.x + r.left, point.y + r.top};
}

bool SetForegroundWindow(WindowHandle window) {
  if (!IsWindow(window)) return false;
  window->Activate();
  return true;
}

WindowHandle GetForegroundWindow() { return WindowRegistry::foreground(); }

bool SetFocus(WindowHandle window) {
  if (!IsWindow(window)) return false;
  // Only a window on screen takes the focus: a hidden or minimised one is
  // left as it is, never shown, restored or raised.
  if (!window->IsVisible() || window->IsMinimized()) return false;
  if (!window->IsActive()) window->Activate();
  // Activation can run window handlers that destroy this window, so the handle is checked again
  // before it is used.
  if (IsWindow(window)) window->SetKeyboardFocus();
  return true;
}

bool SetCapture(WindowHandle window) {
  if (!IsWindow(window)) return false;
  window->SetCapture();
  return true;
}

bool ReleaseCapture(WindowHandle window) {
  if (!IsWindow(window)) return false;
  window->ReleaseCapture();
  return true;
}

WindowHandle GetCapture() { return WindowRegistry::capture(); }

bool TrackMouseHover(WindowHandle window, unsigned ms) {
  if (!IsWindow(window)) return false;
  window->TrackMouseHover(ms);
  return true;
}

bool SetImeCursorRect(WindowHandle window, const Rect& rect) {
  if (!IsWindow(window)) return false;
  window->SetImeCursorRect(rect);
  return true;
}

bool SetWindowCursor(WindowHandle window, Cursor cursor) {
  if (!IsWindow(window)) return false;
  window->SetCursor(cursor);
  return true;
}

}  // namespace platform
