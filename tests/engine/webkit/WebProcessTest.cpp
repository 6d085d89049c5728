// The web process behind each browser, in real WebKit views with the client's
// process model: which browsers share a process, what a browser hears when
// its process ends (killed, crashed, hung), and what it keeps for the reload.
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"
#include "engine/webkit/EngineContext.h"
#include "engine/EngineLog.h"
#include "engine/webkit/WebViewBrowser.h"

namespace {

using test::RunUntil;

class PerSiteApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    if (type.empty()) command_line->AppendSwitch("process-per-site");
  }
  IMPLEMENT_REFCOUNTING(PerSiteApp);
};

// Whether |pid| still catches SIGSEGV (false once it has gone).
bool CatchesSegv(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGSEGV - 1)) & 1;
  return false;
}

// Sends |signal| the way a fault would end the process. JavaScriptCore
// catches SIGSEGV for faults of its own and passes over one it did not
// cause, putting back the default action; a real fault then recurs and ends
// the process. A signal sent from outside has to come once more for that.
void SignalAsFault(int pid, int signal) {
  ASSERT_EQ(kill(pid, signal), 0);
  if (signal != SIGSEGV) return;
  RunUntil([pid] { return !CatchesSegv(pid); });
  kill(pid, signal);
}

std::string ReadLog() {
  std::ifstream file(engine::EngineLog::Get().path());
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class WebProcessTest : public test::EngineTest {
 protected:
  static void SetUpTestSuite() {
    StartEngine(new PerSiteApp());
    server_->Add("/page", "<html><head><title>Page</title></head><body>page</body></html>");
    server_->Add("/other", "<html><head><title>Other</title></head><body>other</body></html>");
  }

  static engine::WebViewBrowser& View(CefRefPtr<CefBrowser> browser) {
    return *dynamic_cast<engine::WebViewBrowser*>(browser.get());
  }
  // The page's process, once the render half has announced it.
  static int WaitForProcess(CefRefPtr<CefBrowser> browser) {
    RunUntil([&] { return View(browser).web_process_id() != 0; });
    return View(browser).web_process_id();
  }
  bool WaitForTermination(size_t count, int seconds = 20) {
    return RunUntil([&] { return client_->terminations.size() >= count; }, seconds);
  }
  // The same server under another host name: another site.
  static std::string OtherSite(const std::string& path) {
    std::string url = server_->Url(path);
    return url.replace(url.find("127.0.0.1"), 9, "localhost");
  }
};

TEST_F(WebProcessTest, BrowsersShareAProcessOnlyWithTheirSite) {
  CefRefPtr<CefBrowser> first = CreateBrowser();
  LoadAndWait(first, server_->Url("/page"));
  const int first_process = WaitForProcess(first);

  CefRefPtr<CefBrowser> same_site = CreateBrowser(server_->Url("/other"));
  CefRefPtr<CefBrowser> other_site = CreateBrowser(OtherSite("/other"));
  // Created without an address: its site is unknown, so it shares nothing.
  CefRefPtr<CefBrowser> unknown = CreateBrowser();
  LoadAndWait(unknown, server_->Url("/other"));

  EXPECT_EQ(WaitForProcess(same_site), first_process);
  EXPECT_NE(WaitForProcess(other_site), first_process);
  EXPECT_NE(WaitForProcess(unknown), first_process);
  EXPECT_NE(WaitForProcess(unknown), WaitForProcess(other_site));
}

// A window closed and opened again on the site of a live one (the game
// window) shares that view's process, which lives on: its closed views go
// after the fixed time all the same.
TEST_F(WebProcessTest, ClosedViewsOfALiveProcessAreReleasedInTime) {
  CefRefPtr<CefBrowser> live = CreateBrowser();
  LoadAndWait(live, server_->Url("/page"));
  const int process = WaitForProcess(live);
  engine::ClosedViews& closed = engine::EngineContext::Get()->closed_views();
  const size_t kept_before = closed.size();
  for (int i = 0; i < 10; ++i) {
    CefRefPtr<CefBrowser> game = CreateBrowser(server_->Url("/other"));
    ASSERT_EQ(WaitForProcess(game), process);
    const int alive = client_->alive;
    game->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(RunUntil([&] { return client_->alive < alive; }));
  }
  EXPECT_GE(closed.size(), kept_before + 10);
  const int bound_s = engine::ClosedViews::Delays().without_process_ms / 1000;
  EXPECT_TRUE(RunUntil([&] { return closed.size() == 0; }, bound_s + 5)) << closed.size() << " views still kept";
  EXPECT_EQ(View(live).web_process_id(), process);
}

TEST_F(WebProcessTest, KilledProcessIsReportedAndTheReloadKeepsAddressMuteAndFocus) {
  const struct {
    int signal;
    const char* name;
  } kCases[] = {{SIGKILL, "SIGKILL"}, {SIGSEGV, "SIGSEGV"}};
  const std::string page = server_->Url("/page");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CefRefPtr<CefBrowser> browser = CreateBrowser();
    LoadAndWait(browser, page);
    CefRefPtr<CefBrowserHost> host = browser->GetHost();
    host->SetAudioMuted(true);
    host->SetFocus(true);
    const int process = WaitForProcess(browser);
    const size_t terminations = client_->terminations.size();
    const int alive = client_->alive;

    SignalAsFault(process, c.signal);
    ASSERT_TRUE(WaitForTermination(terminations + 1));
    EXPECT_EQ(client_->terminations.back(), TS_PROCESS_CRASHED);
    EXPECT_EQ(View(browser).web_process_id(), 0);
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), page);

    client_->titles.clear();
    size_t loads = client_->load_ends.size();
    browser->Reload();
    ASSERT_TRUE(RunUntil([&] { return client_->load_ends.size() > loads; }));
    const int next = WaitForProcess(browser);
    EXPECT_NE(next, process);
    EXPECT_TRUE(WaitForTitle("Page"));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), page);
    EXPECT_TRUE(host->IsAudioMuted());
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(View(browser).view())));
    EXPECT_EQ(client_->alive, alive);

    const std::string log = ReadLog();
    const std::string id = std::to_string(browser->GetIdentifier());
    EXPECT_NE(log.find("Web process " + std::to_string(process) + " of browser " + id + " crashed; last address " + page),
              std::string::npos);
    EXPECT_NE(log.find("Browser " + id + " recovered: " + page + " in web process " + std::to_string(next)),
              std::string::npos);
    // Closing ends no process the browser would hear of.
    const size_t ended = client_->terminations.size();
    host->CloseBrowser(true);
    RunUntil([&] { return client_->alive < alive; });
    test::Pump(std::chrono::seconds(1));
    EXPECT_EQ(client_->terminations.size(), ended);
  }
}

TEST_F(WebProcessTest, HungProcessIsTerminatedOnlyWhileShown) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  const int process = WaitForProcess(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  host->WasHidden(true);
  Eval(browser, "for (;;) {}");

  // Hidden, the stuck page is nobody's trouble.
  const int hang_limit_s = engine::WebProcessWatch::kHangLimitMs / 1000;
  const int judged_s = (engine::WebProcessWatch::kPingTimeoutMs + engine::WebProcessWatch::kHangLimitMs) / 1000 + 2;
  test::Pump(std::chrono::seconds(judged_s));
  EXPECT_TRUE(client_->terminations.empty());
  EXPECT_EQ(View(browser).web_process_id(), process);

  host->WasHidden(false);
  ASSERT_TRUE(WaitForTermination(1, judged_s + 10));
  EXPECT_EQ(client_->terminations.back(), TS_PROCESS_WAS_KILLED);
  const std::string log = ReadLog();
  const std::string what = "Web process " + std::to_string(process) + " of browser " +
                           std::to_string(browser->GetIdentifier());
  EXPECT_NE(log.find(what + " has not responded for " + std::to_string(hang_limit_s) + " s"), std::string::npos);
  EXPECT_NE(log.find(what + " hung and was terminated"), std::string::npos);

  size_t loads = client_->load_ends.size();
  browser->Reload();
  ASSERT_TRUE(RunUntil([&] { return client_->load_ends.size() > loads; }));
  EXPECT_NE(WaitForProcess(browser), process);
  // Our own termination was heard once, as the hang.
  EXPECT_EQ(client_->terminations.size(), 1u);
}

// Long enough for a process that stopped answering to be judged hung and
// terminated, with a margin.
constexpr std::chrono::seconds kJudged{(engine::WebProcessWatch::kPingTimeoutMs +
                                        engine::WebProcessWatch::kHangLimitMs) / 1000 + 3};

// Pings go out while the page moves to another site's process and back
// (WebKit keeps the page it left in its process's back/forward cache): an
// answer lost on the way must not get a healthy process killed.
TEST_F(WebProcessTest, CrossSiteNavigationAndBackWithPingsInFlightAreNoHang) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  WaitForProcess(browser);
  // Moves land at different points of the ping cycle.
  for (int step_ms : {150, 400, 650, 900, 1150}) {
    LoadAndWait(browser, OtherSite("/other"));
    test::Pump(std::chrono::milliseconds(step_ms));
    const size_t loads = client_->load_ends.size();
    browser->GoBack();
    ASSERT_TRUE(RunUntil([&] { return client_->load_ends.size() > loads; }));
    test::Pump(std::chrono::milliseconds(step_ms));
  }
  EXPECT_NE(WaitForProcess(browser), 0);
  test::Pump(kJudged);
  EXPECT_TRUE(client_->terminations.empty());
  EXPECT_EQ(ReadLog().find("of browser " + std::to_string(browser->GetIdentifier()) + " has not responded"),
            std::string::npos);
}

// A page showing WebKit's own dialog waits inside a synchronous call for the
// player: no hang, however long the dialog stays open, and no pings piling
// up meanwhile.
TEST_F(WebProcessTest, DialogsLeftOpenAreNoHang) {
  server_->Add("/leaving", "<html><body style='height:300px'>leaving<script>"
                           "onbeforeunload = (e) => { e.preventDefault(); return e.returnValue = 'stay'; };"
                           "</script></body></html>");
  const struct {
    const char* what;
    const char* page;
  } kCases[] = {{"before-unload", "/leaving"}, {"print", "/page"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CefRefPtr<CefBrowser> browser = CreateBrowser();
    LoadAndWait(browser, server_->Url(c.page));
    const int process = WaitForProcess(browser);
    WebKitWebView* view = View(browser).view();
    int dialogs = 0;
    auto count = +[](WebKitWebView*, gpointer, gpointer counter) -> gboolean {
      ++*static_cast<int*>(counter);
      return FALSE;
    };
    gulong handlers[] = {g_signal_connect(view, "script-dialog", G_CALLBACK(count), &dialogs),
                         g_signal_connect(view, "print", G_CALLBACK(count), &dialogs)};
    // A print dialog runs modally: it is answered from a timer inside its
    // own loop once the time is up.
    // It also notes how many pings wait in the paused process: the one sent
    // as the dialog opened and perhaps one sent just before, not one a
    // second.
    struct Closer {
      engine::WebViewBrowser* browser;
      bool fired = false;
      int waiting_pings = 0;
    } closer{&View(browser)};
    guint close_source = g_timeout_add_seconds(
        kJudged.count(),
        [](gpointer data) -> gboolean {
          auto* closer = static_cast<Closer*>(data);
          closer->fired = true;
          closer->waiting_pings = closer->browser->unanswered_pings();
          GList* windows = gtk_window_list_toplevels();
          for (GList* w = windows; w; w = w->next)
            if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
          g_list_free(windows);
          return G_SOURCE_REMOVE;
        },
        &closer);

    if (std::string(c.what) == "print") {
      Eval(browser, "setTimeout(() => print(), 0)");
    } else {
      // The before-unload question needs a page the player has used: a real click.
      gint x = 0, y = 0;
      gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &x, &y);
      const std::string click = "xdotool mousemove --sync " + std::to_string(x + 20) + " " +
                                std::to_string(y + 20) + " click 1";
      ASSERT_TRUE(g_spawn_command_line_sync(click.c_str(), nullptr, nullptr, nullptr, nullptr));
      test::Pump(std::chrono::milliseconds(500));
      webkit_web_view_try_close(view);
    }
    ASSERT_TRUE(RunUntil([&] { return dialogs > 0; }));
    ASSERT_TRUE(RunUntil([&] { return closer.fired; }, kJudged.count() + 10));
    EXPECT_LE(closer.waiting_pings, 2);
    test::Pump(std::chrono::seconds(1));  // whatever the watch did meanwhile has been heard
    EXPECT_TRUE(client_->terminations.empty());
    EXPECT_EQ(View(browser).web_process_id(), process);
    EXPECT_EQ(ReadLog().find("Web process " + std::to_string(process) + " of browser " +
                             std::to_string(browser->GetIdentifier()) + " has not responded"),
              std::string::npos);
    for (gulong handler : handlers) g_signal_handler_disconnect(view, handler);
    if (!closer.fired) g_source_remove(close_source);
    browser->GetHost()->CloseBrowser(true);
    test::Pump(std::chrono::milliseconds(500));
  }
}

}  // namespace
