#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/CefForm.h"
#include "forms/FormMessages.h"
#include "platform/WindowTestSupport.h"
#include "platform/window/Recorder.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;

// The game address travels to the start window, which takes it over; when
// the start window is gone before the message arrives, the address is freed
// (the sanitizer build reports it otherwise).
TEST(CefFormTest, GameAddressReachesTheStartWindowOrIsFreed) {
  const std::u16string address = u"http://127.0.0.1:8632/play/?m=game|A|B";
  dor_eved::CefForm login(u"10086", u"demo", u"http://127.0.0.1:8631/game/s/wdAccess/?name=vopa");
  testing_support::Recorder start;
  std::u16string received;
  start.on_message = [&](UINT message, WPARAM, LPARAM lparam) {
    if (message != dor_eved::WM_OPEN_GAME) return;
    std::unique_ptr<std::u16string> posted(reinterpret_cast<std::u16string*>(lparam));
    received = *posted;
  };
  login.SetStartWindow(testing_support::Open(start, {0, 0, 50, 50}, 0));
  EXPECT_TRUE(login.OnBeforeBrowse(address)) << "the login window does not load it";
  ASSERT_TRUE(SpinUntil([&] { return received == address; }));

  EXPECT_TRUE(login.OnBeforeBrowse(address));
  testing_support::Close(start);
  EXPECT_EQ(start.Count(dor_eved::WM_OPEN_GAME), 1u);
}

}  // namespace
