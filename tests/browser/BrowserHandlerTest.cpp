// The event handler's own policies and bookkeeping, with fake browsers and a
// real UI loop (posted notifications and creation tasks run there).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/LoopGuard.h"
#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "browser/BrowserHandler.h"
#include "browser/CefManager.h"
#include "browser/FakeBrowser.h"

namespace {

using dor_eved::BrowserHandler;
using testing_support::FakeBrowser;

// Records how a quota request was answered: 1 for granted, 0 for refused, 2 for cancelled, and -1
// while there is no answer.
class QuotaCallback : public CefRequestCallback {
 public:
  void Continue(bool allow) override { answer = allow ? 1 : 0; }
  void Cancel() override { answer = 2; }
  int answer = -1;
  IMPLEMENT_REFCOUNTING(QuotaCallback);
};

class BrowserHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(base::ThreadManager::RegisterThread(base::kThreadUI)); }
  void TearDown() override { base::ThreadManager::UnregisterThread(); }
  // Runs every task posted so far.
  void Flush() {
    // Quit is itself a posted task, so everything queued before it runs first.
    loop_.PostTask([this] { loop_.Quit(); });
    testing_support::RunWithGuard(loop_);
  }

  // Declared before the handler, so it is built first and destroyed last; the handler never
  // outlives the loop through this fixture. SetUp registers the thread once both exist.
  base::MessageLoop loop_{base::MessageLoop::Kind::kUI};
  CefRefPtr<BrowserHandler> handler_ = new BrowserHandler();
};

// The limit is inclusive: 20 * 1024 * 1024 = 20971520 bytes are granted, and one byte more is
// refused. The refusal is Continue(false) and not Cancel, so the answer is 0 and not 2.
TEST_F(BrowserHandlerTest, QuotaIsGrantedUpToTwentyMebibytes) {
  const struct {
    int64_t size;
    int answer;
  } kCases[] = {{0, 1}, {20971520, 1}, {20971521, 0}};
  for (const auto& c : kCases) {
    CefRefPtr<QuotaCallback> callback = new QuotaCallback();
    EXPECT_TRUE(handler_->OnQuotaRequest(nullptr, CefString("http://a"), c.size, callback));
    EXPECT_EQ(callback->answer, c.answer) << c.size;
  }
}

TEST_F(BrowserHandlerTest, QueuedClosuresRunAtTheNextCreationOnly) {
  std::vector<std::string> ran;
  handler_->QueueUntilCreated([&] { ran.push_back("first"); });
  auto cancel = handler_->QueueUntilCreated([&] { ran.push_back("cancelled"); });
  // Cancelling removes this one closure and leaves the one queued before it in place.
  cancel();
  // The manager is shared by the whole process, so the count is compared with its value at the
  // start and not with a fixed number.
  const int before = dor_eved::CefManager::GetInstance()->browser_count();
  handler_->OnAfterCreated(new FakeBrowser(1));
  EXPECT_TRUE(ran.empty()) << "creation is handled on the UI loop";
  Flush();
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  EXPECT_EQ(dor_eved::CefManager::GetInstance()->browser_count(), before + 1);

  // A browser already exists now, yet the closure is not run at once: it waits for the next
  // creation, as the unchanged size after the flush shows.
  handler_->QueueUntilCreated([&] { ran.push_back("later"); });
  Flush();
  EXPECT_EQ(ran.size(), 1u);
  handler_->OnAfterCreated(new FakeBrowser(2));
  Flush();
  EXPECT_EQ(ran.back(), "later");

  // Cancel closures outlive the handler harmlessly.
  auto late_cancel = handler_->QueueUntilCreated([] {});
  handler_ = nullptr;
  // The handler's last reference held here is gone, so the closure must cope without it.
  late_cancel();
  Flush();  // the closes keep the count balanced for the next test
}

TEST_F(BrowserHandlerTest, ClosingTheCurrentBrowserRevivesThePreviousOne) {
  CefRefPtr<FakeBrowser> first = new FakeBrowser(1);
  CefRefPtr<FakeBrowser> second = new FakeBrowser(2);
  const int before = dor_eved::CefManager::GetInstance()->browser_count();
  handler_->OnAfterCreated(first);
  handler_->OnAfterCreated(second);
  Flush();
  EXPECT_EQ(handler_->CurrentBrowser()->GetIdentifier(), 2);
  // The creation of the second browser hid the first, which is the single true in its list.
  EXPECT_EQ(first->hidden_calls, std::vector<bool>{true});

  handler_->OnBeforeClose(second);
  Flush();
  EXPECT_EQ(handler_->CurrentBrowser()->GetIdentifier(), 1);
  // Closing the second shows the first again, and it is reloaded once.
  EXPECT_EQ(first->hidden_calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(first->reloads, 1);

  // A browser that is not in the list still lowers the count.
  handler_->OnBeforeClose(new FakeBrowser(9));
  handler_->OnBeforeClose(first);
  Flush();
  EXPECT_FALSE(handler_->CurrentBrowser());
  EXPECT_EQ(first->reloads, 1);
  // Two creations and three closes give before + 2 - 3 = before - 1.
  EXPECT_EQ(dor_eved::CefManager::GetInstance()->browser_count(), before - 1);
  dor_eved::CefManager::GetInstance()->AddBrowser();  // leave the count as found
}

// With no delegate to ask, the handler itself decides. It returns true each time, which keeps a
// new window from opening, and loads the address in the current browser if there is one.
TEST_F(BrowserHandlerTest, PopupsWithoutDelegateLoadInTheCurrentBrowser) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  CefWindowInfo info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra;
  auto popup = [&](const char* url) {
    return handler_->OnBeforePopup(browser, browser->frame, CefString(url), CefString(), WOD_NEW_POPUP, true,
                                   CefPopupFeatures(), info, client, settings, extra, nullptr);
  };
  // There is no current browser yet, so the address is dropped and not kept for later: it is
  // missing from the loads checked below.
  EXPECT_TRUE(popup("http://before-any-browser/"));
  handler_->OnAfterCreated(browser);
  Flush();
  // An empty address is handled too, but starts no load.
  EXPECT_TRUE(popup(""));
  EXPECT_TRUE(popup("http://x/"));
  EXPECT_EQ(browser->frame->loads, std::vector<std::string>{"http://x/"});
  // The close balances the creation, so the shared browser count is left as it was.
  handler_->OnBeforeClose(browser);
  Flush();
}

TEST_F(BrowserHandlerTest, BridgeMessageNamesAreExact) {
  const struct {
    const char* name;
    bool handled;
  } kCases[] = {
      {"FocusedNodeChanged", true}, {"CallCppFunction", true},   {"callcppfunction", false},
      {"CallCppFunction ", false},  {"ExecuteCppCallback", false}, {"Other", false},
  };
  // Handled means only that the name was recognized: CallCppFunction counts even with no browser
  // and a lone bool as its argument. Case and a trailing space both matter.
  for (const auto& c : kCases) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(c.name));
    message->GetArgumentList()->SetBool(0, true);
    EXPECT_EQ(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_RENDERER, message), c.handled) << c.name;
  }
  // The one FocusedNodeChanged message carried true, and none of the later messages touched that
  // state.
  EXPECT_TRUE(handler_->focused_node_editable());
}

TEST_F(BrowserHandlerTest, ConsoleAndDialogsAreSwallowed) {
  EXPECT_TRUE(handler_->OnConsoleMessage(nullptr, LOGSEVERITY_INFO, CefString("m"), CefString(), 1));
  bool suppress = false;
  EXPECT_FALSE(handler_->OnJSDialog(nullptr, CefString(), JSDIALOGTYPE_ALERT, CefString("x"), CefString(), nullptr,
                                    suppress));
  // Returning false with suppress set tells the engine to show no dialog and to go on as if it had
  // been dismissed.
  EXPECT_TRUE(suppress);
  // Without a delegate nobody can object, so the navigation is let through.
  EXPECT_FALSE(handler_->OnBeforeBrowse(nullptr, nullptr, CefRequest::Create(), false, false));
}

}  // namespace
