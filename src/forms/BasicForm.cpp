#include "forms/BasicForm.h"

#include "browser/CefManager.h"
#include "forms/CefForm.h"
#include "forms/CefGameForm.h"
#include "forms/FormClassNames.h"
#include "forms/FormMessages.h"
#include "forms/GameTitle.h"
#include "forms/NativeNotice.h"
#include "forms/PlatformAddresses.h"
#include "platform/MessageQueue.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/UserFolders.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"

namespace dor_eved {

using namespace platform;

namespace {

// Overlapped-window style without the maximise box; created hidden.
constexpr uint32_t kStartWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The start window of this process, for a later start of the same account.
ui::WindowRef<BasicForm>& OpenStartWindow() {
  static ui::WindowRef<BasicForm> window;
  return window;
}

}  // namespace

BasicForm::BasicForm() = default;
BasicForm::~BasicForm() = default;

bool BasicForm::Open(const std::u16string& account) {
  auto* form = new BasicForm();
  form->account_ = account;
  if (!form->Create(nullptr, kStartWindowClass, kStartWindowStyle, 0, true)) return false;  // Deleted itself.
  OpenStartWindow() = ui::WindowRef<BasicForm>(form);
  form->CenterWindow();
  form->ShowWindow(true, true);
  // Over the login window, which floats over the start window and comes to
  // the front whenever its page loads: the notice rises with it.
  const std::u16string& unwritable = CefManager::GetInstance()->unwritable_data_folder();
  CefForm* login = form->login_.get();
  if (!unwritable.empty()) ShowDataFolderNotice(login ? login->GetHWND() : form->GetHWND(), unwritable);
  return true;
}

std::u16string BasicForm::GetWindowClassName() const { return kStartWindowClass; }

void BasicForm::InitWindow() {
  SetWindowTitle(TitleWithAccount(u"Kestrune", account_));
  if (auto* root = GetRoot())
    root->AttachBubbledEvent(ui::EventType::kClick, ToWeakCallback([this](const ui::EventArgs& args) {
      return OnClicked(args);
    }));
  ReadConfig();
  start_url_ = StartUrl(HostSettings::Compiled());

  auto* login = new CefForm(uid_, file_name_, start_url_);
  login_ = ui::WindowRef<CefForm>(login);
  login->SetStartWindow(GetHWND());
  // A failed creation has deleted the window (and emptied the reference).
  if (!login->Create(GetHWND(), kLoginWindowClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, false)) return;
  login->ShowWindow(false, false);
}

void BasicForm::ReadConfig() {
  std::u16string config = ConfigFile(FolderOf(GetModulePath()), account_);
  uid_ = GetPrivateProfileString(u"vopa", u"uid", u"", config);
  file_name_ = GetPrivateProfileString(u"vopa", u"filename", u"", config);
}

platform::LRESULT BasicForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_MOVE:
      PlaceLoginWindow();
      break;
    case WM_OPEN_GAME:
      OpenGame(std::unique_ptr<std::u16string>(reinterpret_cast<std::u16string*>(lparam)));
      break;
    case WM_BACK_TO_START:
      BackToStart();
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wparam, lparam, handled);
}

void BasicForm::PlaceLoginWindow() {
  CefForm* login = login_.get();
  if (!login || !IsWindowVisible(GetHWND())) return;
  // From the real rectangles, whatever the message carried.
  ui::Rect start = GetWindowRect();
  ui::Rect current = login->GetWindowRect();
  ui::Rect placed{start.left + kLoginOffsetX, start.top + kLoginOffsetY, 0, 0};
  placed.right = placed.left + current.Width();
  placed.bottom = placed.top + current.Height();
  login->SetPos(placed, SWP_SHOWWINDOW | SWP_NOACTIVATE, HWND_TOP);
}

void BasicForm::OpenGame(std::unique_ptr<std::u16string> address) {
  if (!address) return;
  auto* game = new CefGameForm(*address);
  game_ = ui::WindowRef<CefGameForm>(game);
  game->SetStartWindow(GetHWND());
  game->SetAccount(account_);
  address.reset();
  if (!game->Create(nullptr, kGameWindowClass, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, 0, false)) {
    // It has deleted itself (the toolkit told the player why). The player
    // keeps the start and login windows rather than nothing at all.
    return;
  }
  if (CefForm* login = login_.get()) login->ShowWindow(false, false);
  ShowWindow(false, false);
}

void BasicForm::RaiseOpenWindows() {
  if (BasicForm* start = OpenStartWindow().get()) start->Raise();
}

void BasicForm::Raise() {
  if (CefGameForm* game = game_.get()) {
    SetForegroundWindow(game->GetHWND());
    return;
  }
  // Activation restores and raises the login window that floats over it.
  SetForegroundWindow(GetHWND());
  PlaceLoginWindow();
}

void BasicForm::BackToStart() {
  if (CefForm* login = login_.get()) login->Reload();
  ShowWindow(true, true);
}

bool BasicForm::OnClicked(const ui::EventArgs& args) {
  if (!args.sender || args.sender->GetName() != u"btn_close") return true;
  if (CefForm* login = login_.get()) {
    login->SetPos(ui::Rect{}, SWP_HIDEWINDOW | SWP_NOACTIVATE, GetHWND());
    login->Close(1);
  }
  Close(1);
  return true;
}

platform::LRESULT BasicForm::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  PostQuitMessage(0);
  handled = false;
  return 0;
}

}  // namespace dor_eved
