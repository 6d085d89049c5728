/*
 * Runs the game window: it loads the game address into the layout's browser control and turns
 * window messages, clicks and keys into zoom, mute, reload and screenshot actions. InitWindow
 * finds the controls, reads the account's settings and subscribes to the browser; from then on
 * HandleMessage and the browser's handlers drive the rest. Zoom and mute are held in the form,
 * pushed to the browser and kept in the settings. The account has to be set before the native
 * window is created, because InitWindow builds the settings path and the title from it. Both ways
 * of closing meet in BackToStart, which brings the start window back.
 */
#include "forms/CefGameForm.h"

#include "browser/CefManager.h"
#include "forms/ClientControlFactory.h"
#include "forms/FormClassNames.h"
#include "forms/FormMessages.h"
#include "forms/GameTitle.h"
#include "forms/NativeNotice.h"
#include "forms/PageZoom.h"
#include "forms/Screenshot.h"
#include "forms/Toast.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Label.h"

namespace dor_eved {

using namespace platform;

namespace {

constexpr char16_t kScreenshotSaved[] = u"截图已保存：";
constexpr char16_t kScreenshotFailed[] = u"截图无法保存：";
constexpr char16_t kMutedNotice[] = u"已静音";
constexpr char16_t kUnmutedNotice[] = u"已取消静音";

}  // namespace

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
  // A control that the layout lacks, or that has another type, leaves a null pointer here, so code
  // using these members has to allow for null.
  browser_ = dynamic_cast<CefControlBase*>(FindControl(u"cef_control"));
  title_label_ = dynamic_cast<ui::Label*>(FindControl(u"label_title"));
  // Replaces the settings built on an empty path; it must come before the mute is read and shown.
  settings_ = GameSettings(GameSettings::PathFor(account_));
  player_muted_ = settings_.Muted();
  sound_button_ = FindControl(u"btn_sound");
  muted_button_ = FindControl(u"btn_muted");
  ShowMuteState();
  if (browser_) {
    // Handlers go in before the address is loaded, so the first load already finds them.
    SubscribeBrowser();
    browser_->LoadUrl(game_address_);
  }
  CenterWindow();
  ui::Control* max_button = FindControl(u"maxbtn");
  ui::Control* restore_button = FindControl(u"restorebtn");
  if (max_button && restore_button) {
    // The start window creates this one maximised, hence the restore button is the one shown
    // first.
    max_button->SetVisible(false);
    restore_button->SetVisible(true);
  }
  // Stored only after CenterWindow: OnSize skips members that are still null, so a WM_SIZE handled
  // earlier leaves the buttons and edges alone.
  left_edge_ = FindControl(u"size_left");
  right_edge_ = FindControl(u"size_right");
  bottom_edge_ = FindControl(u"size_bottom");
  max_button_ = max_button;
  restore_button_ = restore_button;
  SetTitleFromAddress();
}

void CefGameForm::SubscribeBrowser() {
  // Registered anew at each load end, whatever the status code.
  browser_->SetLoadEndHandler(ToWeakCallback([this](int) { RegisterShowMessageBox(*browser_, *this); }));
  // Every navigation proceeds, and new windows replace the game page.
  browser_->SetBeforeBrowseHandler(
      ToWeakCallback([](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool) { return false; }));
  browser_->SetPopupLinkHandler(ToWeakCallback([](const std::u16string&, bool) { return true; }));
  browser_->SetPageRecoveredHandler(ToWeakCallback([this] { ShowPageReloadedNotice(GetHWND()); }));
  browser_->SetAfterCreatedHandler(ToWeakCallback([this](CefRefPtr<CefBrowser>) { OnBrowserCreated(); }));
  // A page of another host (a link of the game) gets that host's zoom.
  browser_->SetMainUrlChangeHandler(ToWeakCallback([this](const CefString& old_url, const CefString& new_url) {
    if (GameSettings::HostOf(old_url.ToString16()) != GameSettings::HostOf(new_url.ToString16()))
      ApplyZoomOf(new_url.ToString16());
  }));
}

void CefGameForm::OnBrowserCreated() {
  // Pushes state that the form already holds: InitWindow has read the player's mute, and the zoom
  // is looked up by the game address.
  ApplyZoomOf(game_address_);
  ApplyMute();
}

void CefGameForm::SetTitleFromAddress() {
  auto title = GameTitleFromAddress(game_address_);
  if (!title) {
    // With no title in the address, only the window's own title is set and the label keeps its
    // text.
    SetWindowTitle(TitleWithAccount(u"Kestrune", account_));
    return;
  }
  if (title_label_) title_label_->SetText(TitleWithAccount(*title, account_));
  SetWindowTitle(TitleWithAccount(*title, account_));
}

// Size and activation are only observed and still go on to the base class. Command keys,
// Ctrl+wheel turns and the maximise timer end here with handled set; a key or wheel turn that is
// no command falls through.
platform::LRESULT CefGameForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (message) {
    case WM_SIZE:
      OnSize(wparam);
      break;
    case WM_ACTIVATE:
      OnActivate(wparam);
      break;
    case WM_PREVIEWKEYDOWN:
      if (!OnPreviewKey(wparam, lparam)) break;
      handled = true;
      return 1;
    case WM_PREVIEWMOUSEWHEEL:
      if (!OnPreviewWheel(wparam)) break;
      handled = true;
      return 1;
    case WM_TIMER:
      if (wparam == kMaximizeTimerId) {
        // Stopped before maximising, so starting the timer once gives one maximise.
        platform::KillTimer(GetHWND(), kMaximizeTimerId);
        platform::ShowWindow(GetHWND(), SW_MAXIMIZE);
        handled = true;
        return 0;
      }
      break;
    default:
      break;
  }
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
  // The left edge stands for all three: while it is null, none is changed.
  if (!left_edge_) return;
  // Setting a size re-arranges the window, so an unchanged one is skipped.
  if (left_edge_->GetFixedWidth() != pixels) left_edge_->SetFixedWidth(pixels);
  if (right_edge_ && right_edge_->GetFixedWidth() != pixels) right_edge_->SetFixedWidth(pixels);
  if (bottom_edge_ && bottom_edge_->GetFixedHeight() != pixels) bottom_edge_->SetFixedHeight(pixels);
}

void CefGameForm::OnActivate(WPARAM state) {
  if (!browser_) return;
  // The activation state is in the low word; the high word tells whether the window is minimised.
  // 0x00010000 therefore still counts as inactive, which comparing the whole value would miss.
  inactive_ = (state & 0xFFFF) == WA_INACTIVE;
  if (!inactive_) browser_->SetFocus();
  ApplyMute();
}

bool CefGameForm::OnClicked(const ui::EventArgs& args) {
  const std::u16string name = args.sender ? args.sender->GetName() : std::u16string();
  if (name == u"btn_close") {
    ShowWindow(false, false);
    Close(1);
    // OnClose calls this too; the flag in BackToStart lets only the first call post.
    BackToStart();
  } else if (name == u"btn_sound" || name == u"btn_muted") {
    SetPlayerMuted(name == u"btn_sound");
  }
  return true;
}

// --- Keys -----------------------------------------------------------------

bool CefGameForm::OnPreviewKey(WPARAM virtual_key, LPARAM modifiers) {
  const GameKey key = GameKeyOf(virtual_key, modifiers);
  // RunKey and SetZoom use browser_ unchecked and rely on this test and the one in OnPreviewWheel.
  if (key == GameKey::kNone || !browser_) return false;
  RunKey(key);
  return true;
}

// A notch is one zoom step; smooth scrolling gathers its parts until a
// whole notch has turned.
bool CefGameForm::OnPreviewWheel(WPARAM wparam) {
  if (!browser_ || !(wparam & MK_CONTROL)) return false;
  // With a notch of 120, three turns of 50 add up to 150: one step in, and 30 stays for the next
  // turn. Turning back uses up that remainder first.
  wheel_delta_ += GetWheelDelta(wparam);
  while (wheel_delta_ >= WHEEL_DELTA) {
    wheel_delta_ -= WHEEL_DELTA;
    SetZoom(PageZoom::In(zoom_percent_));
  }
  while (wheel_delta_ <= -WHEEL_DELTA) {
    wheel_delta_ += WHEEL_DELTA;
    SetZoom(PageZoom::Out(zoom_percent_));
  }
  return true;
}

void CefGameForm::RunKey(GameKey key) {
  switch (key) {
    case GameKey::kZoomIn:
      SetZoom(PageZoom::In(zoom_percent_));
      break;
    case GameKey::kZoomOut:
      SetZoom(PageZoom::Out(zoom_percent_));
      break;
    case GameKey::kZoomReset:
      SetZoom(PageZoom::kDefault);
      break;
    case GameKey::kReload:
      browser_->Reload();
      break;
    case GameKey::kReloadIgnoreCache:
      browser_->ReloadIgnoreCache();
      break;
    case GameKey::kScreenshot:
      SaveScreenshot();
      break;
    case GameKey::kToggleMute:
      SetPlayerMuted(!player_muted_);
      break;
    case GameKey::kNone:
      break;
  }
}

// --- Zoom -----------------------------------------------------------------

std::u16string CefGameForm::ZoomHost() const {
  // Falls back to the game address while the browser's main frame has no host to give.
  const std::u16string shown = GameSettings::HostOf(browser_->main_frame_url().ToString16());
  return shown.empty() ? GameSettings::HostOf(game_address_) : shown;
}

void CefGameForm::SetZoom(int percent) {
  const bool changed = percent != zoom_percent_;
  zoom_percent_ = percent;
  // Dividing by 100.0 keeps the fraction: 125 becomes 1.25, where integer division would give 1.
  browser_->SetZoomFactor(percent / 100.0);
  // A reset at the default level writes nothing, yet the notice below still appears.
  if (changed) settings_.SetZoom(ZoomHost(), percent);
  ShowNotice(PageZoom::Notice(percent));
}

void CefGameForm::ApplyZoomOf(const std::u16string& address) {
  // Takes over the host's kept level without saving or a notice, so the next zoom step starts from
  // it.
  zoom_percent_ = settings_.Zoom(GameSettings::HostOf(address));
  browser_->SetZoomFactor(zoom_percent_ / 100.0);
}

// --- Sound ----------------------------------------------------------------

void CefGameForm::SetPlayerMuted(bool muted) {
  // Set first, since ShowMuteState and ApplyMute both read the member.
  player_muted_ = muted;
  settings_.SetMuted(muted);
  ShowMuteState();
  ApplyMute();
  ShowNotice(muted ? kMutedNotice : kUnmutedNotice);
}

// The player's mute holds whatever window is active; without it the game is
// silent only while another window is.
void CefGameForm::ApplyMute() {
  if (browser_) browser_->SetAudioMuted(player_muted_ || inactive_);
}

void CefGameForm::ShowMuteState() {
  if (!sound_button_ || !muted_button_) return;
  sound_button_->SetVisible(!player_muted_);
  muted_button_->SetVisible(player_muted_);
}

// --- Screenshot and notices ---------------------------------------------------

void CefGameForm::SaveScreenshot() {
  // An empty path means failure; the notice then names the folder instead of the file.
  const std::u16string path = Screenshot::Save(GetHWND());
  // A path takes longer to read than a level.
  ShowNotice(path.empty() ? kScreenshotFailed + Screenshot::Folder() : kScreenshotSaved + path,
             Toast::kCloseDelayMs);
}

void CefGameForm::ShowNotice(const std::u16string& text, int close_delay_ms) {
  if (Toast* shown = notice_.get()) shown->Close(1);
  notice_ = Toast::Show(text, GetHWND(), Toast::Focus::kLeave, close_delay_ms);
}

void CefGameForm::BackToStart() {
  // Never reset: a game window sends the player back once.
  if (back_to_start_posted_) return;
  back_to_start_posted_ = true;
  // The order matters: the first message shows the start window, and the WM_MOVE then places the
  // login window over it, which PlaceLoginWindow refuses while the start window is hidden. Its
  // zero coordinates do no harm, as the position comes from the real rectangles.
  platform::PostMessage(start_window_, WM_BACK_TO_START, 0, 0);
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
