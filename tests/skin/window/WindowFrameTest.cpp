/*
 * Opens toolkit windows over small test layouts and checks how their frame behaves: hit zones,
 * minimum size, maximising, window region, clicks, tooltips, placement and closing. Each test
 * declares an Opened, lets Open fill it, then calls HitTest or sends native messages to the
 * window. Results that may come later through the message loop are awaited with SpinUntil. Window
 * rectangles include the shadow, so the expected numbers are offsets from the window's corner, not
 * from its content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/WindowTestSupport.h"
#include "platform/window/TooltipWindow.h"
#include "platform/window/WindowApi.h"
#include "skin/controls/Control.h"
#include "skin/ToolkitTestEnvironment.h"
#include "skin/window/WindowImplBase.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;
using testing_support::Xdotool;

::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDisplay);
::testing::Environment* const kLoop = ::testing::AddGlobalTestEnvironment(new testing_support::UiLoopEnvironment);
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment);

// A frame window over one of the test layouts; it deletes itself when its
// native window is gone, like every toolkit window.
class FrameWindow : public ui::WindowImplBase {
 public:
  explicit FrameWindow(std::u16string file) : file_(std::move(file)) {}
  std::u16string GetWindowClassName() const override { return u"TestFrame"; }
  std::u16string GetSkinFolder() const override { return u"" KESTRUNE_SOURCE_DIR "/tests/skin/window/layouts"; }
  std::u16string GetSkinFile() const override { return file_; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override {
    // Both records are taken before the base class handles the message, because closing can end
    // with this object deleted.
    if (message == WM_CLOSE && GetRoot()) alpha_at_close = GetRoot()->GetAlpha();
    if (message == WM_CLOSE) ++closes;
    return WindowImplBase::HandleMessage(message, wparam, lparam, handled);
  }
  // Stays -1 until a WM_CLOSE arrives while the window has a root.
  int alpha_at_close = -1;
  int closes = 0;

 private:
  std::u16string file_;
};

// Opens |file| at |x|,|y| and hands back the window and its liveness.
struct Opened {
  // Not owned. The window deletes itself, so this pointer can dangle; check |alive| before using
  // it.
  FrameWindow* window = nullptr;
  std::weak_ptr<base::WeakFlag> alive;
  ~Opened() {
    // The expired() test has to come first: a window that closed during the test has already
    // deleted itself, and GetHWND() would then read freed memory.
    if (!alive.expired() && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    testing_support::Flush();
  }
};

// Returns void with an out parameter because ASSERT macros need a void function. A failed
// assertion leaves only Open, not the calling test. The rectangle passed to Create has no width or
// height, so the size seen afterwards comes from the layout.
void Open(Opened& opened, const std::u16string& file, int x = 100, int y = 100, bool show = false) {
  auto* window = new FrameWindow(file);
  opened.alive = window->GetWeakFlag();
  ASSERT_NE(window->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, 0, true, ui::Rect{x, y, x, y}), nullptr);
  opened.window = window;
  if (show) {
    window->ShowWindow(true, true);
    // Waits until the display server itself reports the requested corner, so that later steps do
    // not run against a window still being placed.
    ASSERT_TRUE(SpinUntil([&] {
      const platform::Rect r = GetServerWindowRect(window->GetHWND());
      return r.left == x && r.top == y;
    }));
  }
}

// The screen point at the centre of a control.
ui::Point CenterOf(FrameWindow* window, const std::u16string& name) {
  ui::Control* control = window->FindControl(name);
  // EXPECT rather than ASSERT, since this function returns a value. A missing control fails the
  // test, and the caller goes on with a default point.
  EXPECT_NE(control, nullptr) << "no control " << std::string(name.begin(), name.end());
  if (!control) return {};
  // GetPos is relative to the window, so the window's origin is added. A control at 14,14,114,34
  // in a window at 100,100 has its centre at 64,24 and gives 164,124.
  const ui::Rect r = control->GetPos();
  const ui::Rect w = window->GetWindowRect();
  return ui::Point{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
}

// A click as the native window reports it (press and release messages at
// the point), for the control dispatch.
FrameWindow* g_click_window = nullptr;
// The test must set g_click_window first. Mouse messages carry window coordinates, so the origin
// that CenterOf added is taken off again.
bool ClickAt(ui::Point p) {
  const ui::Rect w = g_click_window->GetWindowRect();
  const LPARAM at = MakeLParam(p.x - w.left, p.y - w.top);
  g_click_window->SendMessage(WM_MOUSEMOVE, 0, at);
  g_click_window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  g_click_window->SendMessage(WM_LBUTTONUP, 0, at);
  return true;
}

// An offset from the window's top left corner, shadow included. The loops add the window's 100,100
// origin, because HitTest takes a screen point.
struct HitCase {
  int x;
  int y;
  LRESULT expected;
};

TEST(WindowFrameTest, SizingZonesLieInsideTheShadowAndTheCaptionSparesButtons) {
  Opened o;
  Open(o, u"frame.xml");
  FrameWindow* w = o.window;
  // "size" 400,300 with the default 14-pixel shadow on each side.
  EXPECT_EQ(w->GetWindowRect(), (ui::Rect{100, 100, 528, 428}));
  // The content spans 14 to 414 across and 14 to 314 down, so 14,14 is its first pixel and 420
  // lies in the right shadow. The caption is 32 rows high: row 45 is its last and row 46 (14 + 32)
  // the first below it.
  const HitCase cases[] = {
      {5, 5, HTCLIENT},          {5, 100, HTCLIENT},       {420, 100, HTCLIENT},  // the shadow band
      {14, 14, HTTOPLEFT},       {17, 17, HTTOPLEFT},      {200, 15, HTTOP},
      {412, 15, HTTOPRIGHT},     {15, 100, HTLEFT},        {412, 100, HTRIGHT},
      {15, 312, HTBOTTOMLEFT},   {200, 312, HTBOTTOM},     {412, 312, HTBOTTOMRIGHT},
      {200, 25, HTCAPTION},      {200, 45, HTCAPTION},     {200, 46, HTCLIENT},
      {395, 25, HTCLIENT},  // "closebtn" inside the caption
      {200, 100, HTCLIENT},
  };
  for (const HitCase& c : cases)
    EXPECT_EQ(w->HitTest(ui::Point{100 + c.x, 100 + c.y}), c.expected) << c.x << "," << c.y;
}

TEST(WindowFrameTest, CaptionRightInsetAndTextInputs) {
  Opened o;
  Open(o, u"caption.xml");
  FrameWindow* w = o.window;
  // The content's right edge is at 414, so the inset ends the caption at 414 - 40 = 374. That edge
  // is exclusive: 373 is still caption, 374 is not.
  const HitCase cases[] = {
      {373, 25, HTCAPTION}, {374, 25, HTCLIENT},  // 40 pixels from the content's right edge
      {20, 60, HTCLIENT},                         // below the caption (32 from the content's top)
  };
  for (const HitCase& c : cases)
    EXPECT_EQ(w->HitTest(ui::Point{100 + c.x, 100 + c.y}), c.expected) << c.x << "," << c.y;
  ui::Control* edit = w->FindControl(u"edit");
  ASSERT_NE(edit, nullptr);
}

// Buttons of every kind and text inputs take presses in the caption; other
// controls there drag the window.
TEST(WindowFrameTest, CaptionPressesGoToButtonsAndTextInputs) {
  Opened o;
  Open(o, u"caption_controls.xml");
  // The control named "slider" is expected to drag the window just like the title, so reacting to
  // the mouse is not enough to receive presses in the caption.
  const std::pair<std::u16string, LRESULT> kControls[] = {
      {u"title", HTCAPTION}, {u"edit", HTCLIENT}, {u"check", HTCLIENT}, {u"slider", HTCAPTION}, {u"node", HTCLIENT}};
  for (const auto& [name, expected] : kControls)
    EXPECT_EQ(o.window->HitTest(CenterOf(o.window, name)), expected) << std::string(name.begin(), name.end());
}

TEST(WindowFrameTest, MinimumSizeIncludesTheShadow) {
  Opened o;
  Open(o, u"frame.xml");
  // Zeroed first, so the 0,0 expected below for the maximum means that no upper limit was set.
  MinMaxInfo info{};
  o.window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // 400 + 2 * 14 = 428 and 300 + 2 * 14 = 328.
  EXPECT_EQ(info.min_track_size, (Point{428, 328}));
  EXPECT_EQ(info.max_track_size, (Point{0, 0}));
  // The window cannot be made smaller than that.
  o.window->SetPos(ui::Rect{100, 100, 200, 200}, SWP_NOZORDER);
  // The call above asked for a width of 100.
  EXPECT_EQ(o.window->GetWindowRect().Width(), 428);
}

TEST(WindowFrameTest, MaximisingFillsTheWorkAreaWithoutShadowAndRestoringBringsItBack) {
  Opened o;
  Open(o, u"frame.xml", 100, 100, true);
  FrameWindow* w = o.window;
  w->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(w->IsMaximized());
  // The origin is now 0,0 and the shadow is gone, so screen, window and content coordinates
  // coincide in the checks up to the restore.
  EXPECT_EQ(w->GetWindowRect(), (ui::Rect{0, 0, 1280, 800}));
  EXPECT_EQ(w->GetShadowCorner(), (ui::Rect{}));
  // No sizing zones while maximised; the caption still drags.
  EXPECT_EQ(w->HitTest(ui::Point{1, 100}), HTCLIENT);
  EXPECT_EQ(w->HitTest(ui::Point{200, 10}), HTCAPTION);
  // The content fills the window.
  EXPECT_EQ(w->FindControl(u"title")->GetPos().top, 0);
  w->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_EQ(w->GetWindowRect(), (ui::Rect{100, 100, 528, 428}));
  EXPECT_EQ(w->GetShadowCorner(), (ui::Rect{14, 14, 14, 14}));
  // Screen x 115 is 15 pixels into the window, just past the 14-pixel shadow, so the left sizing
  // zone is back.
  EXPECT_EQ(w->HitTest(ui::Point{115, 200}), HTLEFT);
}

TEST(WindowFrameTest, RoundCornersShapeTheWindow) {
  Opened o;
  Open(o, u"frame.xml", 100, 100, true);
  ui::Window::HWND hwnd = o.window->GetHWND();
  ASSERT_TRUE(hwnd->HasRegion());
  // Region points are window coordinates. The corner is cut away, while the centre (214,164) and
  // the last column at mid-height (427,164) stay, so the region also covers the shadow band.
  EXPECT_FALSE(hwnd->RegionContains(0, 0));
  EXPECT_TRUE(hwnd->RegionContains(214, 164));
  EXPECT_TRUE(hwnd->RegionContains(427, 164));

  Opened plain;
  Open(plain, u"caption.xml", 600, 100, true);
  EXPECT_FALSE(plain.window->GetHWND()->HasRegion());
}

TEST(WindowFrameTest, ClicksReachSubscribersAndOnlyButtonClicksSwapMaxAndRestore) {
  Opened o;
  Open(o, u"frame.xml", 100, 100, true);
  FrameWindow* w = o.window;
  g_click_window = w;
  std::u16string clicked;
  // Attached to the root, which receives the clicks bubbling up from its descendants; args.sender
  // tells which control was clicked.
  w->GetRoot()->AttachBubbledEvent(ui::EventType::kClick, [&](const ui::EventArgs& args) {
    clicked = args.sender->GetName();
    return true;
  });
  ASSERT_TRUE(ClickAt(CenterOf(w, u"ok")));
  ASSERT_TRUE(SpinUntil([&] { return clicked == u"ok"; }));

  ui::Control* max = w->FindControl(u"maxbtn");
  ui::Control* restore = w->FindControl(u"restorebtn");
  ASSERT_TRUE(ClickAt(CenterOf(w, u"maxbtn")));
  ASSERT_TRUE(SpinUntil([&] { return w->IsMaximized(); }));
  EXPECT_FALSE(max->IsVisible());
  EXPECT_TRUE(restore->IsVisible());

  // Restoring other than with the button leaves the buttons as they are.
  w->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_FALSE(max->IsVisible());
  EXPECT_TRUE(restore->IsVisible());

  // CenterOf reads the control's current position, so work still pending from the restore is run
  // before it is asked.
  testing_support::Flush();
  ASSERT_TRUE(ClickAt(CenterOf(w, u"restorebtn")));
  ASSERT_TRUE(SpinUntil([&] { return max->IsVisible(); }));
  EXPECT_FALSE(restore->IsVisible());
  // The window was already restored by the message above, so this click only had the buttons to
  // swap.
  EXPECT_FALSE(w->IsMaximized());
}

TEST(WindowFrameTest, TooltipsShowAfterTheHoverDelayWithLineBreaksAndWrap) {
  Opened o;
  Open(o, u"frame.xml", 100, 100, true);
  FrameWindow* w = o.window;
  // Sends the hover message itself instead of waiting for a resting pointer. The move comes first
  // so that the window knows which control is under the point.
  auto rest_on = [&](const std::u16string& name) {
    const ui::Point p = CenterOf(w, name);
    const ui::Rect r = w->GetWindowRect();
    w->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(p.x - r.left, p.y - r.top));
    w->SendMessage(WM_MOUSEHOVER, 0, MakeLParam(p.x - r.left, p.y - r.top));
  };
  rest_on(u"ok");
  ASSERT_TRUE(SpinUntil([&] { return w->GetToolTip() && w->GetToolTip()->IsVisible(); }));
  EXPECT_EQ(w->GetToolTip()->text(), u"first line\nsecond line");

  rest_on(u"long");
  // The first tooltip may still be visible here, so visibility alone proves nothing. Its text has
  // 22 characters, and asking for more than 30 waits for the second one.
  ASSERT_TRUE(SpinUntil([&] { return w->GetToolTip()->IsVisible() && w->GetToolTip()->text().size() > 30; }));
  EXPECT_LE(w->GetToolTip()->GetTextSize().x, ui::Window::kToolTipWidth);
  EXPECT_GT(w->GetToolTip()->GetTextSize().y, 20) << "wrapped onto several lines";

  // Leaving the window hides it.
  w->SendMessage(WM_MOUSELEAVE, 0, 0);
  ASSERT_TRUE(SpinUntil([&] { return !w->GetToolTip()->IsVisible(); }));
}

TEST(WindowFrameTest, AutoSizedContentOpensAtItsSizeAtTheTopLeft) {
  Opened o;
  Open(o, u"auto.xml", 300, 300);
  // The 300,300 given to Open is not kept. Open is called without |show| here, as its wait for
  // that corner could not succeed.
  EXPECT_EQ(o.window->GetWindowRect(), (ui::Rect{0, 0, 200, 100}));
}

TEST(WindowFrameTest, CloseIsPostedAtOnceWithoutACompositor) {
  ASSERT_FALSE(IsCompositingScreen());
  Opened o;
  Open(o, u"frame.xml", 100, 100, true);
  o.window->Close(1);
  // Has to be read before the loop runs: once |alive| expires the window is deleted and its
  // counter with it.
  EXPECT_EQ(o.window->closes, 0) << "the close message is posted, not sent";
  ASSERT_TRUE(SpinUntil([&] { return o.alive.expired(); }));
}

TEST(WindowFrameTest, CloseFadesTheRootFirstOnACompositingScreen) {
  auto compositor = testing_support::StartCompositor();
  {
    // The inner scope destroys the window before the compositor is stopped.
    Opened o;
    Open(o, u"frame.xml", 100, 100, true);
    FrameWindow* w = o.window;
    // Copied now because |w| dangles once the window has closed, and the handle is still needed
    // for the last check.
    ui::Window::HWND hwnd = w->GetHWND();
    EXPECT_TRUE(hwnd->HasAlphaChannel());
    w->Close(1);
    testing_support::Flush();
    // Still zero after a flush: on a compositing screen the close message waits for the fade.
    EXPECT_EQ(w->closes, 0);
    ASSERT_TRUE(SpinUntil([&] { return o.alive.expired(); }));
    EXPECT_FALSE(IsWindow(hwnd));
  }
  compositor.Stop();
  // Other tests need a screen without a compositor, so this one ends only when the screen no
  // longer reports one.
  ASSERT_TRUE(SpinUntil([] { return !IsCompositingScreen(); }));
}

}  // namespace
