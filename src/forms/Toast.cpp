/*
 * Runs a notice window from its creation to its closing. Show creates the window, fills it, starts
 * the timer that closes it and brings it up; InitWindow looks up the layout's controls, which
 * SetContent and HandleMessage then use. The close button, Escape, a double click and the timer
 * all end in Close(1).
 */
#include "forms/Toast.h"

#include <algorithm>
#include <chrono>

#include "base/ThreadManager.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"
#include "skin/controls/RichEdit.h"
#include "skin/window/WindowRef.h"

namespace dor_eved {

using namespace platform;

namespace {

constexpr int kUnlimitedHeight = 99999;

}  // namespace

ui::WindowRef<Toast> Toast::Show(const std::u16string& text, WindowHandle owner, Focus focus, int close_delay_ms) {
  auto* toast = new Toast;
  const ui::WindowRef<Toast> alive(toast);
  const uint32_t style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  // A failed creation has deleted the toast already.
  if (!toast->Create(owner, u"", style, 0, true) || !alive.get()) return {};
  toast->SetContent(text);
  // The raw pointer can be used here because the weak callback does nothing once the toast is
  // gone, as when the player closed it before the delay ran out.
  base::ThreadManager::PostDelayedTask(base::kThreadUI, toast->ToWeakCallback([toast] { toast->Close(1); }),
                                       std::chrono::milliseconds(close_delay_ms));
  toast->CenterWindow();
  toast->ShowWindow(true, focus == Focus::kTake);
  return alive;
}

uint32_t Toast::GetClassStyle() const { return CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW; }

void Toast::InitWindow() {
  if (ui::Control* root = GetRoot())
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](const ui::EventArgs& args) { return OnClicked(args); }));
  // Either control may be missing from the layout; its pointer is then null and the code using it
  // skips its work.
  content_ = dynamic_cast<ui::RichEdit*>(FindControl(u"content"));
  close_button_ = FindControl(u"close_btn");
}

bool Toast::OnClicked(const ui::EventArgs& args) {
  if (args.sender && args.sender->GetName() == u"close_btn") Close(1);
  return true;
}

// The content keeps its width and gets the height its text needs there.
void Toast::SetContent(const std::u16string& text) {
  if (!content_) return;
  content_->SetText(text);
  const int width = std::max(0, content_->GetFixedWidth());
  const int needed = content_->EstimateContentSize(ui::Size{width, kUnlimitedHeight}).cy;
  const bool marker = needed == ui::Control::kStretch || needed == ui::Control::kAuto;
  // A negative height is applied only when it is one of the two sizing markers; any other leaves
  // the height as it was.
  if (needed < 0 && !marker) return;
  if (needed != content_->GetFixedHeight()) content_->SetFixedHeight(needed);
}

Toast::LRESULT Toast::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) Close(1);
      break;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      Close(1);
      break;
    case WM_PREVIEWMOUSEWHEEL:
      // A notice over the game (its zoom level) lies under the mouse that
      // zooms: the owner goes on zooming.
      if (WindowHandle owner = GetWindowOwner(GetHWND())) {
        // Returning here keeps the wheel from the base class; a toast without an owner passes it
        // on.
        handled = true;
        return platform::SendMessage(owner, message, wparam, lparam);
      }
      break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (lparam != -1 && close_button_ && !close_button_->IsVisible()) close_button_->SetVisible(true);
      break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE: {
      if (!close_button_) break;
      // The cursor's actual position decides, since a leave message also comes when the mouse only
      // crosses between client area and frame. The rectangle is shrunk by one pixel on each side,
      // so a cursor at x = 0 counts as outside and hides the button.
      const platform::Point cursor = ScreenToClient(GetHWND(), GetCursorPos());
      ui::Rect inner = GetClientRect();
      inner.Deflate(ui::Rect{1, 1, 1, 1});
      if (!inner.Contains(ui::Point{cursor.x, cursor.y})) close_button_->SetVisible(false);
      break;
    }
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wparam, lparam, handled);
}

}  // namespace dor_eved
