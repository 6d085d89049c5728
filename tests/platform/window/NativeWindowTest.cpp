/*
 * Drives native windows on a real X server and checks the messages and geometry they report. Tests
 * open a window with a Recorder as its receiver, act on it through window calls, posted messages
 * or xdotool input, and then compare what was recorded. Posted messages, timers and X input need
 * the GLib loop to turn, so tests wait with SpinUntil or Flush before they judge them. The display
 * is registered ahead of the UI loop because gtest sets environments up in that order, and the
 * toolkit must find DISPLAY already set.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WindowTestSupport.h"
#include "platform/window/Recorder.h"
#include "platform/window/WindowStateChecks.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;
using testing_support::Xdotool;

::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDisplay);
::testing::Environment* const kLoop = ::testing::AddGlobalTestEnvironment(new testing_support::UiLoopEnvironment);
using testing_support::Recorder;
using testing_support::Message;
using testing_support::Open;
using testing_support::Close;
using testing_support::WaitMapped;
using testing_support::WaitServerOrigin;
using testing_support::GetWindowRectText;
using testing_support::CheckStates;

TEST(NativeWindowTest, CreationFailsForUnknownClassAndForCreateAnswerMinusOne) {
  Recorder recorder;
  WindowCreateParams params;
  params.class_name = u"NeverRegistered";
  // An unknown class fails before the receiver hears anything, unlike the refused WM_CREATE below.
  EXPECT_EQ(NativeWindow::Create(&recorder, params), nullptr);
  EXPECT_TRUE(recorder.messages.empty());

  Recorder failing;
  // Answering -1 to WM_CREATE refuses the window, yet the receiver still gets WM_DESTROY and
  // WM_NCDESTROY, so cleanup done there also runs for a failed creation.
  failing.create_result = -1;
  EXPECT_EQ(Open(failing, {0, 0, 100, 100}), nullptr);
  EXPECT_EQ(failing.Sequence({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_TRUE(failing.finished);
  EXPECT_FALSE(IsWindow(failing.handle));
}

TEST(NativeWindowTest, ShowsAtItsRectangleAndReportsGeometryMessages) {
  Recorder r;
  // Rectangles are left, top, right, bottom: this one is 300 wide and 200 high, which is the
  // client size expected below.
  WindowHandle w = Open(r, {100, 80, 400, 280});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(WaitMapped(r));
  EXPECT_TRUE(IsWindowVisible(w));
  Rect rect;
  ASSERT_TRUE(GetWindowRect(w, &rect));
  EXPECT_EQ(rect, (Rect{100, 80, 400, 280}));
  ASSERT_TRUE(GetClientRect(w, &rect));
  EXPECT_EQ(rect, (Rect{0, 0, 300, 200}));

  // Unlike Open, SetWindowPos takes a width and a height. The move and size messages are looked up
  // right after it, without turning the loop, so they must be sent during the call.
  SetWindowPos(w, nullptr, 150, 120, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
  const Message* move = r.Last(WM_MOVE);
  const Message* size = r.Last(WM_SIZE);
  ASSERT_TRUE(move && size);
  EXPECT_EQ(GetXLParam(move->lparam), 150);
  EXPECT_EQ(GetYLParam(move->lparam), 120);
  EXPECT_EQ(size->wparam, SIZE_RESTORED);
  EXPECT_EQ(LoWord(size->lparam), 320);
  EXPECT_EQ(HiWord(size->lparam), 240);
  // The server's confirmation of our own move does not come back as news.
  size_t moves = r.Count(WM_MOVE);
  ASSERT_TRUE(WaitServerOrigin(w, 150, 120));
  // Handles the events still waiting, so that a late echo of the move would be counted before the
  // comparison.
  testing_support::Flush();
  EXPECT_EQ(r.Count(WM_MOVE), moves);

  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(r.Last(WM_SHOWWINDOW)->wparam, 0u);
  Close(r);
  EXPECT_TRUE(r.finished);
}

TEST(NativeWindowTest, PostedMessagesReachLiveWindowsOnly) {
  Recorder r;
  WindowHandle w = Open(r, {0, 0, 50, 50}, 0);
  ASSERT_TRUE(PostMessage(w, WM_USER + 100, 7, 9));
  EXPECT_EQ(r.Count(WM_USER + 100), 0u) << "posting must not deliver at once";
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_USER + 100) == 1; }));
  EXPECT_EQ(r.Last(WM_USER + 100)->wparam, 7u);

  // This message is still queued when its window is destroyed and must be dropped. The old handle
  // may still be passed in: posting to it answers false and sending answers 0.
  ASSERT_TRUE(PostMessage(w, WM_USER + 1, 0, 0));
  DestroyWindow(w);
  EXPECT_FALSE(PostMessage(w, WM_USER + 2, 0, 0));
  testing_support::Flush();
  EXPECT_EQ(r.Count(WM_USER + 1), 0u);
  EXPECT_EQ(SendMessage(w, WM_USER + 3, 0, 0), 0);
  EXPECT_EQ(r.Count(WM_USER + 3), 0u);
}

// Data a message hands to its receiver; counts how often it is freed.
struct Payload {
  explicit Payload(int* freed) : freed(freed) {}
  ~Payload() { ++*freed; }
  int* freed;
};

TEST(NativeWindowTest, OwnedDataGoesToTheReceiverOrIsFreedWithTheDroppedMessage) {
  int freed = 0;
  Recorder r;
  WindowHandle w = Open(r, {0, 0, 50, 50}, 0);
  // The message carries a raw pointer in lparam, and whoever receives it must delete it. Only
  // WM_USER + 5 is deleted here, so the later payloads can be freed only by the posting side.
  r.on_message = [&](UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_USER + 5) delete reinterpret_cast<Payload*>(lparam);
  };
  ASSERT_TRUE(PostOwnedMessage(w, WM_USER + 5, 0, std::make_unique<Payload>(&freed)));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_USER + 5) == 1; }));
  EXPECT_EQ(freed, 1) << "freed once, by the receiver";

  // The window goes before the message reaches it.
  ASSERT_TRUE(PostOwnedMessage(w, WM_USER + 6, 0, std::make_unique<Payload>(&freed)));
  DestroyWindow(w);
  testing_support::Flush();
  EXPECT_EQ(r.Count(WM_USER + 6), 0u);
  EXPECT_EQ(freed, 2);

  // Posted to a window that is already gone.
  EXPECT_FALSE(PostOwnedMessage(w, WM_USER + 7, 0, std::make_unique<Payload>(&freed)));
  // A refused post has already taken the unique_ptr, so it must free the payload itself; the count
  // goes from 2 to 3.
  EXPECT_EQ(freed, 3);
}

TEST(NativeWindowTest, TimersTickUntilKilled) {
  Recorder r;
  WindowHandle w = Open(r, {0, 0, 50, 50}, 0);
  // The third tick kills the timer from inside its own handler, which must be allowed. The
  // KillTimer after the wait then finds nothing and answers false.
  r.on_message = [&](UINT message, WPARAM id, LPARAM) {
    if (message == WM_TIMER && r.Count(WM_TIMER) == 3) KillTimer(w, id);
  };
  ASSERT_TRUE(SetTimer(w, 42, 5));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_TIMER) == 3; }));
  EXPECT_EQ(r.Last(WM_TIMER)->wparam, 42u);
  EXPECT_FALSE(KillTimer(w, 42));
  SetTimer(w, 43, 5);
  Close(r);  // a live timer goes with the window
}

TEST(NativeWindowTest, CloseRequestBecomesSysCommandCloseThenDestruction) {
  Recorder r;
  WindowHandle w = Open(r, {0, 0, 50, 50});
  ASSERT_TRUE(WaitMapped(r));
  // What a window manager's close button or Alt+F4 delivers.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
  // without it the widget's reference would be lost.
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(static_cast<GtkWidget*>(w->TopLevelWidget()))));
  gtk_main_do_event(event);
  gdk_event_free(event);
  EXPECT_EQ(r.Sequence({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(r.Last(WM_SYSCOMMAND)->wparam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(w));
  testing_support::Flush();
}

TEST(NativeWindowTest, OwnedWindowsGoWithTheirOwner) {
  Recorder owner, owned;
  WindowHandle o = Open(owner, {0, 0, 200, 200});
  WindowHandle w = Open(owned, {20, 20, 100, 100}, WS_VISIBLE, o);
  ASSERT_EQ(GetWindowOwner(w), o);
  // Only the owner is destroyed by hand; the owned window has to follow within the same call, as
  // no loop turn comes before the checks.
  DestroyWindow(o);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(owned.finished);
  // The owned window is destroyed before its owner finishes.
  EXPECT_TRUE(owner.finished);
  testing_support::Flush();
}

TEST(NativeWindowTest, RoundRegionClipsTheCorners) {
  Recorder r;
  WindowHandle w = Open(r, {0, 0, 200, 100});
  // The region is given one larger each way than the 200 by 100 window. Its rounding cuts off (0,
  // 0) and (199, 99), but the edges are whole again 10 pixels from the corner, at (10, 0) and (0,
  // 10).
  w->SetRoundRegion(201, 101, 20, 20);
  EXPECT_TRUE(w->HasRegion());
  EXPECT_FALSE(w->RegionContains(0, 0));
  EXPECT_FALSE(w->RegionContains(199, 99));
  EXPECT_TRUE(w->RegionContains(10, 0));
  EXPECT_TRUE(w->RegionContains(0, 10));
  EXPECT_TRUE(w->RegionContains(100, 50));
  // With no rounding the corner pixel belongs to the window again.
  w->SetRoundRegion(201, 101, 0, 0);
  EXPECT_TRUE(w->RegionContains(0, 0));
  Close(r);
}

TEST(NativeWindowTest, MaximiseRestoreMinimiseWithoutWindowManager) {
  // The expectations below hold only without a window manager, so one left running must stop the
  // test here.
  ASSERT_FALSE(HasWindowManager());
  Recorder r;
  WindowHandle w = Open(r, {60, 50, 460, 350});
  ASSERT_TRUE(WaitMapped(r));
  // With no panels or manager to reserve space, the work area is the whole 1280x800 screen that
  // PrivateDisplay asks Xvfb for.
  EXPECT_EQ(GetMonitorWorkArea(w), (Rect{0, 0, 1280, 800}));
  CheckStates(r, w);
  Close(r);
}

// Real pointer input: a caption drag moves the window and an edge drag
// resizes it within the minimum size, driven by the toolkit when no window
// manager runs.
TEST(NativeWindowTest, CaptionAndEdgeDragsWithoutWindowManager) {
  Recorder r;
  r.min_track = Point{200, 150};
  // x counts from the window's left edge: in a window 300 wide the last 10 columns are the right
  // border and the rest is caption.
  r.hit_test = [](int x, int) -> LRESULT { return x >= 290 ? HTRIGHT : HTCAPTION; };
  WindowHandle w = Open(r, {100, 100, 400, 300});
  ASSERT_TRUE(WaitMapped(r));
  ASSERT_TRUE(Xdotool({"mousemove", "150", "120", "mousedown", "1", "mousemove", "250", "170", "mousemove", "260",
                       "180", "mouseup", "1"}));
  // The pointer goes from (150, 120) to (260, 180), so the window shifts by 110 and 60: 100, 100
  // becomes 210, 160 and the size stays 300 by 200.
  ASSERT_TRUE(SpinUntil([&] {
    Rect rect;
    GetWindowRect(w, &rect);
    return rect == Rect{210, 160, 510, 360};
  }));
  EXPECT_EQ(r.Last(WM_NCLBUTTONDOWN)->wparam, static_cast<WPARAM>(HTCAPTION));
  // The next press is aimed in screen coordinates, so the server must have the window in its new
  // place first.
  ASSERT_TRUE(WaitServerOrigin(w, 210, 160));
  // Right edge dragged far to the left stops at the minimum width.
  ASSERT_TRUE(Xdotool({"mousemove", "505", "200", "mousedown", "1", "mousemove", "300", "200", "mousemove", "250",
                       "200", "mouseup", "1"}));
  // The press at 505 is 295 into the window, hence on the border. Moving 255 to the left would
  // leave a width of 45, so the minimum of 200 holds and the right edge ends at 210 + 200 = 410.
  ASSERT_TRUE(SpinUntil([&] {
    Rect rect;
    GetWindowRect(w, &rect);
    return rect == Rect{210, 160, 410, 360};
  })) << GetWindowRectText(w);
  Close(r);
}

TEST(NativeWindowTest, ClicksDoubleClicksKeysAndTextArriveAsMessages) {
  Recorder r;
  WindowHandle w = Open(r, {300, 300, 500, 400});
  ASSERT_TRUE(WaitMapped(r));
  ASSERT_TRUE(Xdotool({"mousemove", "320", "310", "click", "1"}));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_LBUTTONUP) == 1; }));
  const Message* down = r.Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  // Mouse positions are relative to the window: 320 - 300 is 20 and 310 - 300 is 10.
  EXPECT_EQ(GetXLParam(down->lparam), 20);
  EXPECT_EQ(GetYLParam(down->lparam), 10);
  // The click must make the window active, as the keys typed further down go to the active window.
  ASSERT_TRUE(SpinUntil([&] { return IsWindow(w) && w->IsActive(); }));
  EXPECT_EQ(GetForegroundWindow(), w);

  // Cleared so that the first click's release does not count towards the two awaited next.
  r.messages.clear();
  // Far enough from the first click not to pair with it.
  ASSERT_TRUE(Xdotool({"mousemove", "360", "330", "click", "--repeat", "2", "--delay", "50", "1"}));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_LBUTTONUP) == 2; }));
  // Sequence keeps just the listed messages, in order of arrival. The second press comes as
  // WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, while both releases are plain.
  EXPECT_EQ(r.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  r.messages.clear();
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(Xdotool({"type", "ab"}));
  // Three characters, because Escape yields one too (0x1b) ahead of a and b.
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_CHAR) == 3; }));
  EXPECT_EQ(r.Sequence({WM_KEYDOWN, WM_CHAR}).front(), WM_KEYDOWN);
  EXPECT_EQ(r.messages.front().wparam, VK_ESCAPE);
  std::u16string typed;
  for (const auto& m : r.messages)
    if (m.message == WM_CHAR) typed += static_cast<char16_t>(m.wparam);
  EXPECT_EQ(typed, u"\x1b" u"ab");

  r.messages.clear();
  // X reports a wheel turn as a button click; button 5 is one notch down, hence the negative
  // delta.
  ASSERT_TRUE(Xdotool({"click", "5"}));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_MOUSEWHEEL) == 1; }));
  EXPECT_EQ(GetWheelDelta(r.Last(WM_MOUSEWHEEL)->wparam), -WHEEL_DELTA);
  Close(r);
}

TEST(NativeWindowTest, HoverIsReportedOnceTheMouseRests) {
  Recorder r;
  WindowHandle w = Open(r, {600, 100, 800, 200});
  ASSERT_TRUE(WaitMapped(r));
  ASSERT_TRUE(Xdotool({"mousemove", "650", "150"}));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_MOUSEMOVE) > 0; }));
  // Hover is asked for once the pointer is known to be inside and at rest.
  w->TrackMouseHover(50);
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_MOUSEHOVER) == 1; }));
  // This is the position in the window, 650 - 600, and not the 50 passed to TrackMouseHover.
  EXPECT_EQ(GetXLParam(r.Last(WM_MOUSEHOVER)->lparam), 50);
  // The point lies outside the window, so the pointer leaves it and WM_MOUSELEAVE must follow
  // once.
  ASSERT_TRUE(Xdotool({"mousemove", "900", "500"}));
  ASSERT_TRUE(SpinUntil([&] { return r.Count(WM_MOUSELEAVE) == 1; }));
  Close(r);
}

}  // namespace
