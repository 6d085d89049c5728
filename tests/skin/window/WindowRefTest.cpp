#include <gtest/gtest.h>

#include <memory>

#include "platform/WindowTestSupport.h"
#include "platform/window/WindowApi.h"
#include "skin/window/WindowRef.h"

namespace {

class PlainWindow : public ui::Window {
 public:
  std::u16string GetWindowClassName() const override { return u"WindowRefTest"; }
};

// A window deletes itself once its native window is gone; every handle to it
// empties then, whatever type it names the window by.
TEST(WindowRefTest, EmptiesWhenTheNativeWindowIsGone) {
  auto* window = new PlainWindow;
  const ui::WindowRef<PlainWindow> ref(window);
  ASSERT_NE(window->Create(nullptr, u"ref", platform::WS_OVERLAPPEDWINDOW, 0, false), nullptr);
  const ui::WindowRef<ui::Window> as_base(window);
  EXPECT_EQ(ref.get(), window);
  EXPECT_EQ(as_base.get(), window);

  platform::DestroyWindow(window->GetHWND());
  testing_support::Flush();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(as_base.get(), nullptr);
}

TEST(WindowRefTest, EmptiesWhenAWindowWithoutNativeWindowIsDeleted) {
  EXPECT_EQ(ui::WindowRef<ui::Window>().get(), nullptr);
  auto window = std::make_unique<ui::Window>();
  const ui::WindowRef<ui::Window> ref(window.get());
  EXPECT_EQ(ref.get(), window.get());
  window.reset();
  EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
