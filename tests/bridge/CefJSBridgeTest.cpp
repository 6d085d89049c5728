// The browser half of the bridge over a fake browser.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/ThreadManager.h"
#include "base/LoopGuard.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/CefJSBridge.h"
#include "browser/FakeBrowser.h"

namespace {

using testing_support::FakeBrowser;

// Answers and page calls may come from any thread; the engine is reached on
// the UI thread only.
TEST(CefJSBridgeTest, OtherThreadsReachTheEngineOnTheUiThread) {
  // The loop belongs to this thread, and the thread is registered as the UI thread before the
  // bridge is used, so work handed over from the other thread has a queue to wait in.
  base::MessageLoop loop(base::MessageLoop::Kind::kUI);
  ASSERT_TRUE(base::ThreadManager::RegisterThread(base::kThreadUI));
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(3);
  dor_eved::CefJSBridge bridge;
  dor_eved::ReportResult held;
  // The function keeps its report closure instead of calling it, which leaves the answer open
  // until the other thread gives it.
  ASSERT_TRUE(bridge.RegisterNativeFunction(
      u"Hold", [&](const std::string&, dor_eved::ReportResult report) { held = std::move(report); }, nullptr));
  ASSERT_TRUE(bridge.ExecuteNativeFunction(u"Hold", u"{}", 7, browser));
  ASSERT_TRUE(held);

  std::thread other([&] {
    held(false, "{}");
    EXPECT_TRUE(bridge.CallPageFunction(u"f", "{}", [](const std::string&) {}, browser, nullptr));
  });
  // Joining first means sent is read with no other writer, so an empty list proves that both calls
  // were only queued.
  other.join();
  EXPECT_TRUE(browser->frame->sent.empty()) << "nothing is sent from the other thread";
  // The quit request goes in behind the two queued sends, so both run before the loop ends.
  loop.PostQuit();
  testing_support::RunWithGuard(loop);

  ASSERT_EQ(browser->frame->sent.size(), 2u);
  EXPECT_EQ(browser->frame->sent[0]->GetName().ToString(), dor_eved::bridge::kExecuteJsCallback);
  EXPECT_EQ(browser->frame->sent[0]->GetArgumentList()->GetInt(0), 7);
  EXPECT_EQ(browser->frame->sent[1]->GetName().ToString(), dor_eved::bridge::kCallJsFunction);
  for (std::thread::id thread : browser->frame->sent_on)
    EXPECT_EQ(thread, std::this_thread::get_id());
  base::ThreadManager::UnregisterThread();
}

}  // namespace
