/*
 * Shows one game page in its own window and brings the start window back when it closes.
 * InitWindow finds the controls, connects the browser, loads the address and sets the title; from
 * then on HandleMessage matches the frame to the window's size and the sound to its activation.
 * The account has to be set before the window is created, as BasicForm::OpenGame does, because the
 * title includes it. The close button and OnClose both end in BackToStart, which notifies the
 * start window once.
 */
#include "forms/CefGameForm.h"

#include "browser/CefManager.h"
#include "forms/ClientControlFactory.h"
#include "forms/FormClassNames.h"
#include "forms/FormMessages.h"
#include "forms/GameTitle.h"
#include "forms/NativeNotice.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Label.h"

namespace dor_eved {

using namespace platform;

CefGameForm::CefGameForm(std::u16string game_address) : game_address_(std::move(game_address)) {}

CefGameForm::~CefGameForm() = default;

std::u16string CefGameForm::GetWindowClassName() const { return kGameWindowClass; }

ui::Control* CefGameForm::CreateControl(const std::u16string& element_name) {
  return CreateClientControl(element_name);
}

void CefGameForm::InitWindow() {
  if (auto* root = GetRoot())
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](const ui::EventArgs& args) { return OnClicked(args); }));
  browser_ = dynamic_cast<CefControlBase*>(FindControl(u"cef_control"));
  title_label_ = dynamic_cast<ui::Label*>(FindControl(u"label_title"));
  if (browser_) {
    // Connected before loading, so that no event of the first page is missed.
    SubscribeBrowser();
    browser_->LoadUrl(game_address_);
  }
  CenterWindow();
  ui::Control* max_button = FindControl(u"maxbtn");
  ui::Control* restore_button = FindControl(u"restorebtn");
  if (max_button && restore_button) {
    // BasicForm::OpenGame creates the window maximised, so restore is the button that applies at
    // first. OnSize switches them afterwards.
    max_button->SetVisible(false);
    restore_button->SetVisible(true);
  }
  left_edge_ = FindControl(u"size_left");
  right_edge_ = FindControl(u"size_right");
  bottom_edge_ = FindControl(u"size_bottom");
  max_button_ = max_button;
  restore_button_ = restore_button;
  // Comes after title_label_ has been looked up, since it writes to that label as well as to the
  // window caption.
  SetTitleFromAddress();
}

void CefGameForm::SubscribeBrowser() {
  browser_->SetLoadEndHandler(ToWeakCallback([this](int) { RegisterShowMessageBox(*browser_, *this); }));
  // Every navigation proceeds, and new windows replace the game page.
  browser_->SetBeforeBrowseHandler(
      ToWeakCallback([](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool) { return false; }));
  browser_->SetPopupLinkHandler(ToWeakCallback([](const std::u16string&, bool) { return true; }));
  browser_->SetPageRecoveredHandler(ToWeakCallback([this] { ShowPageReloadedNotice(GetHWND()); }));
}

void CefGameForm::SetTitleFromAddress() {
  auto title = GameTitleFromAddress(game_address_);
  // Without a title in the address only the caption changes; the label keeps the text its layout
  // gave it.
  if (!title) {
    SetWindowTitle(TitleWithAccount(u"Kestrune", account_));
    return;
  }
  if (title_label_) title_label_->SetText(TitleWithAccount(*title, account_));
  SetWindowTitle(TitleWithAccount(*title, account_));
}

platform::LRESULT CefGameForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_SIZE:
      OnSize(wparam);
      break;
    case WM_ACTIVATE:
      OnActivate(wparam);
      break;
    case WM_TIMER:
      if (wparam == kMaximizeTimerId) {
        // Window timers repeat until killed, so this one is stopped before it maximises the
        // window; otherwise the player could not keep the window restored.
        platform::KillTimer(GetHWND(), kMaximizeTimerId);
        platform::ShowWindow(GetHWND(), SW_MAXIMIZE);
        handled = true;
        return 0;
      }
      break;
    default:
      break;
  }
  // Size and activation messages go on to the base class too; only the maximise timer is consumed
  // here.
  return ShadowWndBase::HandleMessage(message, wparam, lparam, handled);
}

// The buttons and edges follow the state the window is in, however it got
// there (its buttons, the keyboard, the window manager, a restore from
// minimised). A minimised window shows neither; the state it comes back to
// reports itself.
void CefGameForm::OnSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED) return;
  const bool maximized = kind == SIZE_MAXIMIZED;
  if (max_button_ && restore_button_) {
    max_button_->SetVisible(!maximized);
    restore_button_->SetVisible(maximized);
  }
  SetEdgeThickness(maximized ? 1 : 2);
}

void CefGameForm::SetEdgeThickness(int pixels) {
  // The left edge stands for the set: without it no edge is changed, while the other two are
  // optional one by one.
  if (!left_edge_) return;
  // Setting a size re-arranges the window, so an unchanged one is skipped.
  if (left_edge_->GetFixedWidth() != pixels) left_edge_->SetFixedWidth(pixels);
  if (right_edge_ && right_edge_->GetFixedWidth() != pixels) right_edge_->SetFixedWidth(pixels);
  if (bottom_edge_ && bottom_edge_->GetFixedHeight() != pixels) bottom_edge_->SetFixedHeight(pixels);
}

void CefGameForm::OnActivate(WPARAM state) {
  if (!browser_) return;
  // The low word holds the activation state, the high word is non-zero for a minimised window.
  // Unmasked, 0x00010000 (inactive and minimised) would not equal WA_INACTIVE and the sound would
  // stay on.
  if ((state & 0xFFFF) == WA_INACTIVE) {
    browser_->SetAudioMuted(true);
    return;
  }
  browser_->SetFocus();
  browser_->SetAudioMuted(false);
}

bool CefGameForm::OnClicked(const ui::EventArgs& args) {
  if (args.sender && args.sender->GetName() == u"btn_close") {
    ShowWindow(false, false);
    Close(1);
    BackToStart();
  }
  return true;
}

void CefGameForm::BackToStart() {
  // The close button's handler and OnClose can both run for one closing. Whichever comes first
  // posts the messages and the other does nothing.
  if (back_to_start_posted_) return;
  back_to_start_posted_ = true;
  platform::PostMessage(start_window_, WM_BACK_TO_START, 0, 0);
  // Must follow WM_BACK_TO_START: the start window places the login window only while it is itself
  // visible, and that message shows it. The zero coordinates do no harm, as BasicForm reads the
  // real rectangles.
  platform::PostMessage(start_window_, WM_MOVE, 0, 0);
}

platform::LRESULT CefGameForm::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Closed by the window manager or Alt+F4 rather than "btn_close": the
  // player must not be left with every window hidden.
  BackToStart();
  CefManager::GetInstance()->RequestQuit(0);
  handled = false;
  return 0;
}

}  // namespace dor_eved
