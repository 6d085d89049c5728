// The spare views the engine prepares, at its start for the first browser
// and for the next browser once a page has been shown: who takes it, that the taking browser works like a fresh one
// (its process, frames, bridge and events), and that nothing of an unused
// spare outlives the engine.
#include <gtk/gtk.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "engine/webkit/EngineContext.h"
#include "engine/EngineFixture.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/webkit/SpareView.h"
#include "engine/TestMessages.h"
#include "engine/webkit/WebViewBrowser.h"

namespace {

using test::RunUntil;

engine::WebViewBrowser& View(CefRefPtr<CefBrowser> browser) {
  return *dynamic_cast<engine::WebViewBrowser*>(browser.get());
}

const engine::SpareView* Spare() {
  return engine::EngineContext::Get()->spare_view();
}

bool WaitForSpare() {
  return RunUntil([] { return Spare() && Spare()->ready(); });
}

// Whether |pid| is a process that has not ended (a zombie has ended).
bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

class SpareViewTest : public test::EngineTest {
 protected:
  static void SetUpTestSuite() {
    StartEngine(nullptr);
    server_->Add("/page", "<html><head><title>Page</title></head><body>page</body></html>");
    server_->Add("/other", "<html><head><title>Other</title></head><body>other</body></html>");
  }
  // The same server under another host name: another site.
  static std::string OtherSite(const std::string& path) {
    std::string url = server_->Url(path);
    return url.replace(url.find("127.0.0.1"), 9, "localhost");
  }
};

TEST_F(SpareViewTest, NextBrowserTakesTheSpareAndWorksLikeAFreshOne) {
  // The first browser's process started with the engine.
  ASSERT_TRUE(WaitForSpare());
  const int start_process = Spare()->pid();
  CefRefPtr<CefBrowser> first = CreateBrowser();
  EXPECT_EQ(Spare(), nullptr) << "the first browser took the engine's spare; no other before a page is shown";
  LoadAndWait(first, server_->Url("/page"));
  EXPECT_EQ(View(first).web_process_id(), start_process);
  ASSERT_TRUE(WaitForSpare());
  const int spare_process = Spare()->pid();
  EXPECT_NE(spare_process, View(first).web_process_id());
  // Out of the player's sight: in no window, never mapped.
  GtkWidget* spare_widget = GTK_WIDGET(Spare()->view());
  EXPECT_EQ(gtk_widget_get_parent(spare_widget), nullptr);
  EXPECT_FALSE(gtk_widget_get_mapped(spare_widget));

  CefRefPtr<CefBrowser> second = CreateBrowser();
  EXPECT_EQ(Spare(), nullptr);
  EXPECT_EQ(GTK_WIDGET(View(second).view()), spare_widget);
  ASSERT_TRUE(RunUntil([&] { return View(second).web_process_id() != 0; }));
  EXPECT_EQ(View(second).web_process_id(), spare_process);

  // Its first page is of another site than the first browser's, as the game
  // is of another site than the access page: the prepared process serves it.
  client_->events.clear();
  LoadAndWait(second, OtherSite("/page"));
  EXPECT_EQ(View(second).web_process_id(), spare_process);
  EXPECT_FALSE(second->CanGoBack()) << "the blank page is no step back";
  EXPECT_EQ(second->GetMainFrame()->GetURL().ToString(), OtherSite("/page"));
  EXPECT_EQ(client_->addresses.back(), OtherSite("/page"));

  // The bridge both ways: a message to the page, and the page's call back.
  Eval(second, "document.title = 'bridged'");
  EXPECT_TRUE(WaitForTitle("bridged"));
  client_->on_message = [&](CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message) {
    if (message->GetName() != CefString(test::kCall)) return;
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(test::kReply);
    reply->GetArgumentList()->SetInt(0, message->GetArgumentList()->GetInt(2));
    reply->GetArgumentList()->SetBool(1, false);
    reply->GetArgumentList()->SetString(2, "\"answered\"");
    frame->SendProcessMessage(PID_RENDERER, reply);
  };
  Eval(second, "DedEreZudAzozudid.call('Who', function(error, result) { document.title = result; })");
  EXPECT_TRUE(WaitForTitle("answered"));

  // Once a run: further pages prepare nothing more.
  LoadAndWait(second, server_->Url("/other"));
  LoadAndWait(first, server_->Url("/other"));
  test::Pump(std::chrono::milliseconds(300));
  EXPECT_EQ(Spare(), nullptr);
}

// Each suite below runs an engine of its own: one spare a run.
class EarlySpareTest : public SpareViewTest {};

TEST_F(EarlySpareTest, SpareTakenWhileItsProcessStartsServesTheBrowser) {
  CefRefPtr<CefBrowser> first = CreateBrowser();
  LoadAndWait(first, server_->Url("/page"));
  ASSERT_TRUE(RunUntil([] { return Spare() != nullptr; }));
  ASSERT_FALSE(Spare()->ready()) << "the process is still starting";
  GtkWidget* spare_widget = GTK_WIDGET(Spare()->view());
  CefRefPtr<CefBrowser> second = CreateBrowser();
  EXPECT_EQ(GTK_WIDGET(View(second).view()), spare_widget);
  LoadAndWait(second, OtherSite("/page"));
  EXPECT_TRUE(WaitForTitle("Page"));
  ASSERT_TRUE(RunUntil([&] { return View(second).web_process_id() != 0; }));
  EXPECT_NE(View(second).web_process_id(), View(first).web_process_id());
  Eval(second, "document.title = 'bridged'");
  EXPECT_TRUE(WaitForTitle("bridged"));
}

// A spare whose process died is dropped; the browser gets a fresh view.
class DeadSpareTest : public SpareViewTest {};

TEST_F(DeadSpareTest, SpareWhoseProcessEndedIsNotTaken) {
  CefRefPtr<CefBrowser> first = CreateBrowser();
  LoadAndWait(first, server_->Url("/page"));
  ASSERT_TRUE(WaitForSpare());
  const int spare_process = Spare()->pid();
  // Held, so that no new view can have its address.
  auto spare_widget = engine::GObjectPtr<GtkWidget>::Retain(GTK_WIDGET(Spare()->view()));
  ASSERT_EQ(kill(spare_process, SIGKILL), 0);
  ASSERT_TRUE(RunUntil([] { return !Spare()->usable(); }));
  CefRefPtr<CefBrowser> second = CreateBrowser();
  EXPECT_EQ(Spare(), nullptr);
  EXPECT_NE(GTK_WIDGET(View(second).view()), spare_widget.get());
  LoadAndWait(second, OtherSite("/page"));
  ASSERT_TRUE(RunUntil([&] { return View(second).web_process_id() != 0; }));
  EXPECT_NE(View(second).web_process_id(), spare_process);
  EXPECT_TRUE(client_->terminations.empty()) << "the spare's end is nobody's crash";
}

// A browser made after a page was shown but before the loop had time for
// the spare: it was what the spare was for, and none is made after it.
class NoSpareTest : public SpareViewTest {};

TEST_F(NoSpareTest, BrowserMadeBeforeTheSpareCancelsIt) {
  engine::EngineContext::Get()->PageShown();
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  test::Pump(std::chrono::milliseconds(300));
  EXPECT_EQ(Spare(), nullptr);
}

// An engine shut down with its spare unused leaves no process behind.
class UnusedSpareTest : public SpareViewTest {
 protected:
  static void TearDownTestSuite() {}
};

TEST_F(UnusedSpareTest, ShutDownEndsTheSpareProcess) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  ASSERT_TRUE(WaitForSpare());
  const int spare_process = Spare()->pid();
  const int page_process = View(browser).web_process_id();
  ASSERT_TRUE(Running(spare_process));
  gtk_widget_destroy(std::exchange(window_, nullptr));
  RunUntil([&] { return client_->alive == 0; });
  SpareViewTest::TearDownTestSuite();
  EXPECT_TRUE(RunUntil([&] { return !Running(spare_process) && !Running(page_process); }));
}

}  // namespace
