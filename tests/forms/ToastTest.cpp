/*
 * Puts real toasts over plain owner windows and checks their place, size, closing and effect on
 * the focus. Tests with an owner build an OwnerWindow, show toasts with its handle and find them
 * again through the window registry, where a closed toast no longer appears. Closing and
 * activation need the event loop, so the tests keep it running, with SpinUntil for a condition or
 * RunFor for a fixed time. Focus tests first wait until the expected window is in the foreground,
 * or a later check would prove nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/ThreadManager.h"
#include "forms/NativeNotice.h"
#include "forms/Toast.h"
#include "platform/WindowTestSupport.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"
#include "platform/window/WindowRegistry.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;

// A plain window for toasts to sit on.
class OwnerWindow : public WindowDelegate {
 public:
  explicit OwnerWindow(Rect rect) {
    RegisterWindowClass(u"ToastOwner", 0);
    WindowCreateParams params;
    params.class_name = u"ToastOwner";
    params.style = WS_VISIBLE;
    params.rect = rect;
    handle = NativeWindow::Create(this, params);
  }
  ~OwnerWindow() {
    // A test may have destroyed the window itself, so the handle is checked before it is used
    // again.
    if (IsWindow(handle)) DestroyWindow(handle);
    testing_support::Flush();
  }
  LRESULT OnWindowMessage(WindowHandle, UINT, WPARAM, LPARAM, bool*) override { return 0; }
  void OnWindowPaint(WindowHandle, cairo_t* cr, const Rect&) override {
    cairo_set_source_rgb(cr, 0.85, 0.87, 0.9);
    cairo_paint(cr);
  }
  void OnFinalMessage(WindowHandle) override {}
  // The list is a fresh vector on each call, and empty once the owner is gone, so callers can poll
  // it after either window closes.
  std::vector<NativeWindow*> Toasts() const { return IsWindow(handle) ? WindowRegistry::OwnedBy(handle) : std::vector<NativeWindow*>{}; }

  WindowHandle handle = nullptr;
};

// Runs the loop until a task posted now with |delay| has run.
void RunFor(std::chrono::milliseconds delay) {
  bool done = false;
  base::ThreadManager::PostDelayedTask(base::kThreadUI, [&] { done = true; }, delay);
  // The wait allows five seconds beyond the delay for a slow machine. A failed ASSERT here returns
  // from this helper only; the calling test goes on, marked as failed.
  ASSERT_TRUE(SpinUntil([&] { return done; }, delay + std::chrono::seconds(5)));
}

TEST(ToastTest, ThreeToastsCentreOnTheOwnerAndCloseThemselves) {
  OwnerWindow owner(Rect{200, 150, 800, 550});
  dor_eved::Toast::Show(u"first", owner.handle);
  dor_eved::Toast::Show(u"第二条通知", owner.handle);
  dor_eved::Toast::Show(u"third", owner.handle);
  auto toasts = owner.Toasts();
  ASSERT_EQ(toasts.size(), 3u);
  for (NativeWindow* toast : toasts) {
    EXPECT_EQ(toast->GetClassName(), u"Toast");
    EXPECT_TRUE(toast->IsVisible());
    const Rect r = toast->GetWindowRect();
    // The owner spans 200 to 800 and 150 to 550, so its centre is (200 + 800) / 2 = 500 and (150 +
    // 550) / 2 = 350. One pixel of tolerance covers odd toast sizes, whose halves round.
    EXPECT_NEAR((r.left + r.right) / 2, 500, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 350, 1);
  }
  // Nothing here presses a key or destroys a window, so the toasts have to go by their own delay,
  // within eight seconds.
  ASSERT_TRUE(SpinUntil([&] { return owner.Toasts().empty(); }, std::chrono::seconds(8)));
}

TEST(ToastTest, LongTextGrowsTheToastAtItsWidth) {
  OwnerWindow owner(Rect{200, 150, 800, 550});
  dor_eved::Toast::Show(u"short", owner.handle);
  std::u16string long_text;
  for (int i = 0; i < 12; ++i) long_text += u"A longer notice that needs several lines. ";
  dor_eved::Toast::Show(long_text, owner.handle);
  auto toasts = owner.Toasts();
  ASSERT_EQ(toasts.size(), 2u);
  // Index 0 is the short toast only because the registry lists owned windows in the order they
  // were created.
  const Rect short_rect = toasts[0]->GetWindowRect();
  const Rect long_rect = toasts[1]->GetWindowRect();
  EXPECT_EQ(short_rect.Width(), long_rect.Width());
  EXPECT_GT(long_rect.Height(), short_rect.Height() + 60);
}

TEST(ToastTest, ToastsGoWithTheirOwnerAndTheirTimersThenDoNothing) {
  {
    OwnerWindow owner(Rect{200, 150, 800, 550});
    dor_eved::Toast::Show(u"going with the owner", owner.handle);
    ASSERT_EQ(owner.Toasts().size(), 1u);
    // Destroying the owner while the toast's close is still pending sets up the case; the run
    // below lasts 100 ms past that delay so that it falls due inside the test.
    DestroyWindow(owner.handle);
  }
  // The delayed close of the deleted toast comes and goes harmlessly.
  RunFor(std::chrono::milliseconds(dor_eved::Toast::kCloseDelayMs + 100));
}

TEST(ToastTest, EscapeClosesTheActiveToast) {
  OwnerWindow owner(Rect{200, 150, 800, 550});
  dor_eved::Toast::Show(u"press Escape", owner.handle);
  ASSERT_EQ(owner.Toasts().size(), 1u);
  NativeWindow* toast = owner.Toasts().front();
  // xdotool types into whichever window has the focus, so the key must wait until the toast is in
  // front.
  ASSERT_TRUE(SpinUntil([&] { return GetForegroundWindow() == toast; }));
  ASSERT_TRUE(testing_support::Xdotool({"key", "Escape"}));
  ASSERT_TRUE(SpinUntil([&] { return owner.Toasts().empty(); }, std::chrono::seconds(2)));
}

// A closing toast gives the focus back to its owner, but an owner that is
// hidden or minimised (the login window while the game runs) stays so.
TEST(ToastTest, ClosingNeverBringsBackAHiddenOrMinimisedOwner) {
  const std::pair<const char*, int> kOwnerStates[] = {
      {"hidden", SW_HIDE}, {"minimised", SW_MINIMIZE}, {"shown", SW_SHOWNORMAL}};
  for (const auto& [what, command] : kOwnerStates) {
    SCOPED_TRACE(what);
    OwnerWindow owner(Rect{200, 150, 800, 550});
    ShowWindow(owner.handle, command);
    dor_eved::Toast::Show(u"a notice", owner.handle);
    ASSERT_EQ(owner.Toasts().size(), 1u);
    NativeWindow* toast = owner.Toasts().front();
    ASSERT_TRUE(SpinUntil([&] { return GetForegroundWindow() == toast; }));
    // Sent straight to the toast, so the key does not depend on the keyboard focus, unlike the
    // real key press in the Escape test.
    SendMessage(toast, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(SpinUntil([&] { return owner.Toasts().empty(); }, std::chrono::seconds(2)));
    // The shown owner is the counterpart: it must get the focus back, which proves that the other
    // two cases are not passing merely because focus never returns.
    if (command == SW_SHOWNORMAL) {
      EXPECT_TRUE(SpinUntil([&] { return GetForegroundWindow() == owner.handle; }));
      continue;
    }
    // A wrong restore could come late, so the loop runs a little longer before its absence is
    // checked.
    RunFor(std::chrono::milliseconds(200));
    // A minimised window still counts as visible, so minimised expects true for both checks and
    // hidden expects false for both.
    EXPECT_EQ(IsWindowVisible(owner.handle), command == SW_MINIMIZE);
    EXPECT_EQ(IsIconic(owner.handle), command == SW_MINIMIZE);
    EXPECT_NE(GetForegroundWindow(), owner.handle);
  }
}

// The page-reloaded notice comes unasked: only over a window the player
// sees as it is, and the window the player is using keeps the focus.
TEST(ToastTest, PageReloadedNoticeOnlyOverANormalWindowAndNeverTakesTheFocus) {
  const struct {
    const char* what;
    int command;
    size_t toasts;
  } kOwnerStates[] = {{"hidden", SW_HIDE, 0}, {"minimised", SW_MINIMIZE, 0}, {"shown", SW_SHOWNORMAL, 1}};
  for (const auto& c : kOwnerStates) {
    SCOPED_TRACE(c.what);
    OwnerWindow owner(Rect{200, 150, 800, 550});
    ShowWindow(owner.handle, c.command);
    OwnerWindow elsewhere(Rect{900, 100, 1200, 300});  // what the player uses meanwhile
    SetForegroundWindow(elsewhere.handle);
    ASSERT_TRUE(SpinUntil([&] { return GetForegroundWindow() == elsewhere.handle; }));
    dor_eved::ShowPageReloadedNotice(owner.handle);
    // Checked with no loop run in between: the notice decides and creates its toast inside the
    // call.
    EXPECT_EQ(owner.Toasts().size(), c.toasts);
    RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(GetForegroundWindow(), elsewhere.handle);
    EXPECT_EQ(IsIconic(owner.handle), c.command == SW_MINIMIZE);
    // Toasts() returned a copy of the list, so destroying windows does not disturb the loop over
    // it.
    for (NativeWindow* toast : owner.Toasts()) DestroyWindow(toast);
  }
}

TEST(ToastTest, MissingOwnerCentresOnTheWorkArea) {
  dor_eved::Toast::Show(u"no owner", nullptr);
  // Owned by nobody: the toast is the newest top-level window without owner.
  auto toasts = WindowRegistry::OwnedBy(nullptr);
  ASSERT_FALSE(toasts.empty());
  NativeWindow* toast = toasts.back();
  const Rect r = toast->GetWindowRect();
  // The centre 640, 400 is that of a 1280 by 800 work area starting at the origin; a display with
  // another centre fails here.
  EXPECT_NEAR((r.left + r.right) / 2, 640, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 400, 1);
  ASSERT_TRUE(SpinUntil([&] { return !IsWindow(toast); }, std::chrono::seconds(8)));
}

}  // namespace

namespace {

// Not a check: with KESTRUNE_TOAST_SCREENSHOT=path.png set, takes a picture
// of a toast over a plain window (docs/toast.png comes from here).
TEST(ToastTest, Screenshot) {
  const char* path = getenv("KESTRUNE_TOAST_SCREENSHOT");
  if (!path) GTEST_SKIP() << "KESTRUNE_TOAST_SCREENSHOT not set";
  // Declared outside the inner block so that it outlives the owner window and is still held when
  // the picture is taken.
  auto compositor = testing_support::StartCompositor();
  {
    OwnerWindow owner(Rect{340, 200, 940, 600});
    dor_eved::Toast::Show(u"Welcome back to Kestrune! 欢迎回到游戏，祝你玩得愉快。", owner.handle);
    RunFor(std::chrono::milliseconds(600));
    // The crop is the owner's own rectangle: 940 - 340 = 600 wide and 600 - 200 = 400 high, at
    // 340, 200. Moving the owner means changing both.
    EXPECT_TRUE(testing_support::RunCommand({"import", "-window", "root", "-crop", "600x400+340+200", path}));
  }
}

}  // namespace
