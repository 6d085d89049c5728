#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "base/ThreadManager.h"
#include "forms/CefGameForm.h"
#include "forms/FormClassNames.h"
#include "platform/WindowTestSupport.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;

// A game window opened as the start window opens it, on the real "game.xml".
// No engine runs here, so its browser control stays without a browser.
class GameWindow {
 public:
  GameWindow() {
    form_ = new dor_eved::CefGameForm(u"http://127.0.0.1:8632/play/?m=game|A|B");
    alive_ = form_->GetWeakFlag();
    hwnd_ = form_->Create(nullptr, dor_eved::kGameWindowClass, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, 0,
                          false);
  }
  ~GameWindow() {
    // Destroyed rather than closed: closing would ask the engine manager to quit.
    if (!alive_.expired() && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    testing_support::Flush();
  }
  dor_eved::CefGameForm* form() const { return form_; }
  WindowHandle hwnd() const { return hwnd_; }
  ui::Control* Find(const char16_t* name) const { return form_->FindControl(name); }

 private:
  dor_eved::CefGameForm* form_;
  std::weak_ptr<base::WeakFlag> alive_;
  WindowHandle hwnd_ = nullptr;
};

void RunFor(std::chrono::milliseconds delay) {
  bool done = false;
  base::ThreadManager::PostDelayedTask(base::kThreadUI, [&] { done = true; }, delay);
  ASSERT_TRUE(SpinUntil([&] { return done; }, delay + std::chrono::seconds(5)));
}

// The buttons and edges match the state the window is in, whichever way it
// got there, a minimise and restore included.
TEST(CefGameFormTest, SystemButtonsAndEdgesFollowTheWindowState) {
  GameWindow game;
  ASSERT_NE(game.hwnd(), nullptr);
  ui::Control* max = game.Find(u"maxbtn");
  ui::Control* restore = game.Find(u"restorebtn");
  ui::Control* edge = game.Find(u"size_left");
  ASSERT_TRUE(max && restore && edge);
  auto expect_state = [&](bool maximized, const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(IsZoomed(game.hwnd()), maximized);
    EXPECT_EQ(max->IsVisible(), !maximized);
    EXPECT_EQ(restore->IsVisible(), maximized);
    EXPECT_EQ(edge->GetFixedWidth(), maximized ? 1 : 2);
  };
  expect_state(true, "opening");
  ShowWindow(game.hwnd(), SW_MINIMIZE);
  ShowWindow(game.hwnd(), SW_RESTORE);
  expect_state(true, "minimise and restore while maximised");
  game.form()->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  expect_state(false, "restore command");
  ShowWindow(game.hwnd(), SW_MINIMIZE);
  ShowWindow(game.hwnd(), SW_RESTORE);
  expect_state(false, "minimise and restore while normal");
  game.form()->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  expect_state(true, "maximise command");
}

// The window's own timer 1001 (show maximised) and the toolkit's control
// timers never share an identifier, however many control timers there are.
TEST(CefGameFormTest, ControlTimersNeverReachTheWindowsOwnTimer) {
  GameWindow game;
  ASSERT_NE(game.hwnd(), nullptr);
  game.form()->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_FALSE(IsZoomed(game.hwnd()));
  ui::Control* label = game.Find(u"label_title");
  ASSERT_NE(label, nullptr);
  constexpr int kTimers = 1100;
  for (int i = 0; i < kTimers; ++i) game.form()->SetTimer(label, ui::Control::kFirstUserTimerId + i, 5);
  RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(IsZoomed(game.hwnd()));
  for (int i = 0; i < kTimers; ++i) game.form()->KillTimer(label, ui::Control::kFirstUserTimerId + i);

  // The window's own timer still does its work.
  ASSERT_TRUE(SetTimer(game.hwnd(), dor_eved::CefGameForm::kMaximizeTimerId, 5));
  EXPECT_TRUE(SpinUntil([&] { return IsZoomed(game.hwnd()); }));
}

}  // namespace
