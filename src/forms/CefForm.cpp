/*
 * Runs the login page and decides where each address it asks for goes. InitWindow keeps the window
 * hidden, connects the browser control's callbacks and loads the first address; OnLoadEnd later
 * brings the window into view. Game addresses are posted to the start window, and popup links may
 * also go to the system browser. A layout without a browser control leaves browser_ null, which
 * the methods using it check.
 */
#include "forms/CefForm.h"

#include <memory>

#include "browser/CefManager.h"
#include "engine/EngineLog.h"
#include "forms/ClientControlFactory.h"
#include "forms/FormClassNames.h"
#include "forms/FormMessages.h"
#include "forms/NativeNotice.h"
#include "forms/NavigationPolicy.h"
#include "forms/PlatformAddresses.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/window/WindowApi.h"

namespace dor_eved {

CefForm::CefForm(std::u16string uid, std::u16string file_name, std::u16string start_url)
    : uid_(std::move(uid)), file_name_(std::move(file_name)), start_url_(std::move(start_url)) {}

CefForm::~CefForm() = default;

std::u16string CefForm::GetWindowClassName() const { return kLoginWindowClass; }

ui::Control* CefForm::CreateControl(const std::u16string& element_name) {
  return CreateClientControl(element_name);
}

std::u16string CefForm::FirstAddress() const { return AccessPageAddress(start_url_, uid_, file_name_); }

void CefForm::InitWindow() {
  ShowWindow(false, false);
  if (auto* root = GetRoot())
    root->AttachBubbledEvent(ui::EventType::kClick,
                             ToWeakCallback([this](const ui::EventArgs& args) { return OnClicked(args); }));
  // Null if the control is missing or of another type. No page is then loaded, and OnLoadEnd,
  // which would show the window, is never connected.
  browser_ = dynamic_cast<CefControlBase*>(FindControl(u"cef_control"));
  if (!browser_) return;
  // The handlers go in before LoadUrl so that the very first navigation already passes through the
  // rules.
  browser_->SetLoadEndHandler(ToWeakCallback([this](int status) { OnLoadEnd(status); }));
  browser_->SetBeforeBrowseHandler(ToWeakCallback(
      [this](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool) {
        return request && OnBeforeBrowse(request->GetURL().ToString16());
      }));
  browser_->SetPopupLinkHandler(
      ToWeakCallback([this](const std::u16string& address, bool user_gesture) {
        return OnPopupLink(address, user_gesture);
      }));
  browser_->SetPageRecoveredHandler(ToWeakCallback([this] { ShowPageReloadedNotice(GetHWND()); }));
  browser_->LoadUrl(FirstAddress());
}

bool CefForm::OnBeforeBrowse(const std::u16string& address) {
  switch (ClassifyNavigation(address, HostSettings::Compiled())) {
    case NavigationDecision::kOpenGame:
      // The start window takes the address over; a message that never
      // reaches it frees the address itself.
      platform::PostOwnedMessage(start_window_, WM_OPEN_GAME, 0, std::make_unique<std::u16string>(address));
      // Cancelled here because the game page gets a window of its own; the login page stays
      // loaded.
      return true;
    case NavigationDecision::kCancel:
      return true;
    case NavigationDecision::kProceed:
      return false;
  }
  return false;
}

bool CefForm::OnPopupLink(const std::u16string& address, bool user_gesture) {
  // Other schemes must not reach the desktop's handler, which could start any program registered
  // for them. They are left to this window alone.
  if (!IsWebAddress(address)) return true;
  if (popup_throttle_.Allow(user_gesture, PopupThrottle::Clock::now())) {
    platform::OpenWithDefaultHandler(address);
  } else if (popup_throttle_.dropped() == 1) {
    // One line per burst: a window.open loop would otherwise flood the log.
    engine::LogEngine("WARNING", "New window without a user gesture not handed to the system browser: " +
                                     platform::ToUtf8(address) + " (and any further ones within a second)");
  }
  return true;
}

// The status is ignored, so a page that loaded with an error shows the window too.
void CefForm::OnLoadEnd(int) {
  if (!browser_) return;
  RegisterShowMessageBox(*browser_, *this);
  // The login window floats over the start window: while the game runs
  // without it, a page reloaded behind the scenes stays out of sight.
  if (!start_window_ || platform::IsWindowVisible(start_window_)) ShowWindow(true, true);
}

void CefForm::Reload() {
  if (browser_) browser_->Reload();
}

bool CefForm::OnClicked(const ui::EventArgs& args) {
  if (!browser_ || !args.sender) return true;
  const std::u16string& name = args.sender->GetName();
  if (name == u"btn_dev_tool") {
    if (browser_->IsDevToolsOpen())
      browser_->CloseDevTools();
    else
      browser_->OpenDevTools();
  } else if (name == u"btn_back") {
    browser_->GoBack();
  } else if (name == u"btn_forward") {
    browser_->GoForward();
  } else if (name == u"btn_refresh") {
    browser_->Reload();
  }
  // "btn_navigate" needs an address box, which this window does not bind.
  return true;
}

platform::LRESULT CefForm::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The page is hidden first, then the quit is requested; the message stays unhandled so that the
  // toolkit's own close processing follows.
  if (browser_) browser_->SetVisible(false);
  CefManager::GetInstance()->RequestQuit(0);
  handled = false;
  return 0;
}

}  // namespace dor_eved
