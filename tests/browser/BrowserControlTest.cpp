// The browser control and its event handler over real engine browsers.
#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bridge/CefJSBridge.h"
#include "browser/BrowserFixture.h"
#include "browser/BrowserHandler.h"
#include "browser/ClientApp.h"
#include "engine/CefCommandLine.h"
#include "engine/CefProcessMessage.h"
#include "engine/webkit/WebViewBrowser.h"
#include "platform/Text.h"
#include "skin/resources/GlobalManager.h"

namespace {

using testing_support::BrowserFixture;

// Drives the browser control with pages from the fixture's local server and checks what its
// subscribers hear, what the server was asked for and what the view shows. A test hangs handlers
// on control_, loads a page and lets waiter_ turn the message loop until a handler or a page
// report has changed a captured value; only then does it compare. The handlers capture locals of
// the test by reference, so order matters: subscribe first, load second, wait last. The recovery
// tests kill the page's web process as well, and the switch test at the end calls the client app
// directly, without a page.
class BrowserControlTest : public BrowserFixture {};

// Leaves out WaitForBrowser on purpose: both addresses have to be given while there is no browser
// yet, and the check of created_ guards that precondition.
TEST_F(BrowserControlTest, LoadUrlTwiceBeforeCreationStartsBothLoads) {
  server_.AddPage("/first", "first");
  server_.AddPage("/second", "second");
  std::vector<std::string> navigations;
  control_->SetBeforeBrowseHandler([&](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                                       bool) {
    navigations.push_back(request->GetURL().ToString());
    // False lets the navigation go on; the handler only listens here.
    return false;
  });
  ASSERT_FALSE(created_);
  // Without a browser a native function cannot be registered, and the call says so by returning
  // false.
  EXPECT_FALSE(control_->RegisterNativeFunction(u"Early", [](const std::string&, dor_eved::ReportResult) {}, false));
  control_->LoadUrl(CefString(server_.Url("/first")));
  control_->LoadUrl(CefString(server_.Url("/second")));
  // Waits for one load end only. By then both navigations have been announced in order, and the
  // address and the status 200 already belong to the second page.
  ASSERT_TRUE(waiter_.RunUntil([&] { return !load_ends_.empty(); }));
  EXPECT_EQ(navigations, (std::vector<std::string>{server_.Url("/first"), server_.Url("/second")}));
  EXPECT_EQ(control_->main_frame_url().ToString(), server_.Url("/second"));
  EXPECT_EQ(load_ends_.back(), 200);
}

// The navigation to refuse comes from the page's own script, not from LoadUrl, so the handler is
// shown to cover both sources.
TEST_F(BrowserControlTest, BeforeBrowseSubscriberCancelsNavigation) {
  WaitForBrowser();
  server_.AddPage("/start", std::string(kReportScript) + "<script>location.href = '/blocked';</script>");
  server_.AddPage("/blocked", "blocked");
  server_.AddPage("/allowed", "allowed");
  int asked_blocked = 0;
  control_->SetBeforeBrowseHandler([&](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                                       bool) {
    const bool blocked = request->GetURL().ToString().find("/blocked") != std::string::npos;
    // The bool adds 0 or 1, so this counts the questions about the blocked address and leaves the
    // others out.
    asked_blocked += blocked;
    waiter_.Poke();
    return blocked;
  });
  Load("/start");
  ASSERT_TRUE(waiter_.RunUntil([&] { return asked_blocked > 0; }));
  // The handler is still in place and lets this address pass. The extra load also gives a blocked
  // request that slipped through time to reach the server before its hits are counted.
  Load("/allowed");
  EXPECT_EQ(server_.Hits("/blocked"), 0);
  EXPECT_EQ(control_->main_frame_url().ToString(), server_.Url("/allowed"));
}

// The answer of the popup handler decides: true loads the address in the browser that asked, false
// drops the request.
TEST_F(BrowserControlTest, NewWindowRequestsLoadInCurrentBrowserOrAreRefused) {
  WaitForBrowser();
  server_.AddPage("/opener", std::string(kReportScript) +
                                 "<script>window.open('/refused'); window.open('/accepted');"
                                 "report('opened', 0);</script>");
  server_.AddPage("/refused", "refused");
  server_.AddPage("/accepted", "accepted");
  std::vector<std::string> asked;
  control_->SetPopupLinkHandler([&](const std::u16string& url, bool) {
    asked.push_back(CefString(url).ToString());
    return asked.back().find("/accepted") != std::string::npos;
  });
  Load("/opener");
  ASSERT_TRUE(waiter_.RunUntil([&] { return control_->main_frame_url().ToString() == server_.Url("/accepted"); }));
  EXPECT_EQ(asked, (std::vector<std::string>{server_.Url("/refused"), server_.Url("/accepted")}));
  EXPECT_EQ(server_.Hits("/refused"), 0);
  // Still one browser: the accepted address replaced the opener page instead of getting a window
  // of its own.
  EXPECT_EQ(dor_eved::CefManager::GetInstance()->browser_count(), 1);
}

// A button click as GTK delivers it from the X server.
void Click(GtkWidget* view, int x, int y) {
  GdkWindow* window = gtk_widget_get_window(view);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
  int origin_x = 0, origin_y = 0;
  // Root coordinates are the window's origin plus the position in the view: with an origin of (50,
  // 30), a click at (100, 100) has the root position (150, 130).
  gdk_window_get_origin(window, &origin_x, &origin_y);
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it each event would take one away from the view.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = origin_x + x;
    event->button.y_root = origin_y + y;
    event->button.button = 1;
    // The state tells what was held just before the event: nothing at the press, button 1 at the
    // release.
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    gdk_event_set_device(event, pointer);
    // Hands the event straight to GTK's dispatch, so the widget has handled it before the event is
    // freed below.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// The popup-link subscriber hears whether the player asked for the window.
TEST_F(BrowserControlTest, NewWindowRequestsTellWhetherThePlayerAskedForThem) {
  WaitForBrowser();
  // The link covers the whole viewport, so the click at (100, 100) hits it whatever the layout or
  // the fonts.
  server_.AddPage("/gesture", std::string(kReportScript) +
                                  "<a href='/clicked' target='_blank' style='position: fixed; left: 0; top: 0;"
                                  " width: 100%; height: 100%'>link</a>"
                                  "<script>window.open('/scripted');</script>");
  std::vector<std::pair<std::string, bool>> asked;
  control_->SetPopupLinkHandler([&](const std::u16string& url, bool user_gesture) {
    asked.emplace_back(CefString(url).ToString(), user_gesture);
    waiter_.Poke();
    // Refusing both requests keeps the page, and with it the link, in place for the click.
    return false;
  });
  Load("/gesture");
  // The scripted request has to be in before the click, which fixes the order of the two entries
  // compared below.
  ASSERT_TRUE(waiter_.RunUntil([&] { return asked.size() == 1; }));
  Click(static_cast<GtkWidget*>(control_->GetBrowserWindow()), 100, 100);
  ASSERT_TRUE(waiter_.RunUntil([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{server_.Url("/scripted"), false},
                                                              {server_.Url("/clicked"), true}}));
}

TEST_F(BrowserControlTest, ScriptDialogsShowNothing) {
  WaitForBrowser();
  // A shown dialog would block the script before it reports.
  server_.AddPage("/dialogs", std::string(kReportScript) +
                                  "<script>alert('x'); report('dialogs', [confirm('y'), prompt('z')]);</script>");
  Load("/dialogs");
  ASSERT_TRUE(WaitForReport("dialogs"));
  // The answers are those of dismissed dialogs: false from confirm and null from prompt.
  EXPECT_EQ(FindReport("dialogs")->json, R"({"tag":"dialogs","value":[false,null]})");
}

// Pulls the two sides apart to see when a message is sent. After field a both sides say editable;
// the fake message turns only the browser side to false. Moving to field b is no change for the
// page, so false stays; button c changes the page's state to not editable; going back to a changes
// it again, and the browser side returns to true.
TEST_F(BrowserControlTest, FocusedEditableStateFollowsThePageAndIsSentOnlyOnChange) {
  WaitForBrowser();
  server_.AddPage("/focus", std::string(kReportScript) +
                                "<input id=a><input id=b><button id=c>c</button><script>"
                                "a.focus(); report('a', 0);"
                                "window.step = (id, tag) => { document.getElementById(id).focus(); report(tag, 0); };"
                                "</script>");
  Load("/focus");
  ASSERT_TRUE(WaitForReport("a"));
  // Messages keep their order: the focus change arrived before the report.
  dor_eved::BrowserHandler* handler = control_->browser_handler();
  EXPECT_TRUE(handler->focused_node_editable());

  // The browser side is told "not editable" behind the render side's back;
  // moving to another editable field changes nothing there, so nothing is
  // sent and the browser side keeps what it was told.
  CefRefPtr<CefProcessMessage> fake = CefProcessMessage::Create("FocusedNodeChanged");
  // Argument 0 is the editable flag.
  fake->GetArgumentList()->SetBool(0, false);
  handler->OnProcessMessageReceived(control_->GetBrowser(), nullptr, PID_RENDERER, fake);
  auto step = [&](const char* id, const char* tag) {
    // A javascript address runs in the loaded document, so the focus and the state last sent
    // survive. The step function returns nothing, because a string result would replace the
    // document.
    control_->GetBrowser()->GetMainFrame()->LoadURL(CefString(std::string("javascript:step('") + id + "','" + tag + "')"));
    return WaitForReport(tag);
  };
  ASSERT_TRUE(step("b", "b"));
  EXPECT_FALSE(handler->focused_node_editable());

  // The browser side says false before and after, so this check alone proves little; the step is
  // needed so that the return to field a is a change.
  ASSERT_TRUE(step("c", "c"));
  EXPECT_FALSE(handler->focused_node_editable());
  ASSERT_TRUE(step("a", "a2"));
  EXPECT_TRUE(handler->focused_node_editable());
}

TEST_F(BrowserControlTest, HidingShrinksTheViewToNothing) {
  WaitForBrowser();
  auto* view = static_cast<GtkWidget*>(control_->GetBrowserWindow());
  ASSERT_NE(view, nullptr);
  auto requested = [view] {
    int width = 0, height = 0;
    gtk_widget_get_size_request(view, &width, &height);
    return std::pair{width, height};
  };
  // The rectangle holds edges, not a size: 410 - 10 gives the width 400 and 320 - 20 the height
  // 300.
  control_->SetPos(ui::Rect{10, 20, 410, 320});
  EXPECT_EQ(requested(), std::pair(400, 300));
  EXPECT_TRUE(gtk_widget_get_mapped(view));

  // GTK turns a 0 x 0 request into 1 x 1; the empty view is unmapped instead,
  // so it neither draws nor takes input.
  control_->SetVisible(false);
  EXPECT_LE(requested().first, 1);
  EXPECT_LE(requested().second, 1);
  EXPECT_FALSE(gtk_widget_get_mapped(view));

  control_->SetVisible(true);
  // Hiding replaced the size request, so the position is given again before the full size is
  // expected.
  control_->SetPos(ui::Rect{10, 20, 410, 320});
  EXPECT_EQ(requested(), std::pair(400, 300));
  EXPECT_TRUE(gtk_widget_get_mapped(view));
}

TEST_F(BrowserControlTest, BrowserCountRisesAndFallsWithBrowsers) {
  auto* manager = dor_eved::CefManager::GetInstance();
  // The control exists already, but a browser counts only once it has been created.
  EXPECT_EQ(manager->browser_count(), 0);
  WaitForBrowser();
  EXPECT_EQ(manager->browser_count(), 1);

  testing_support::TestWindow second_window;
  auto second = std::make_unique<dor_eved::CefNativeControl>();
  auto* second_control = second.get();
  bool second_created = false;
  second_control->SetAfterCreatedHandler([&](CefRefPtr<CefBrowser>) {
    second_created = true;
    waiter_.Poke();
  });
  second_window.SetRoot(std::move(second));
  // The fixture opens a single window, so the second control gets its window and host by hand,
  // after its handler is set, so that the creation is not missed.
  second_control->SetHost(&second_window);
  ASSERT_TRUE(waiter_.RunUntil([&] { return second_created; }));
  EXPECT_EQ(manager->browser_count(), 2);

  // Closes the fixture's window only; the second browser lives on, so the count must stop at 1.
  // The close finishes in later turns of the loop, hence the polling.
  CloseWindow();
  ASSERT_TRUE(waiter_.PollUntil([&] { return manager->browser_count() == 1; }));
}

TEST_F(BrowserControlTest, DestroyingTheHostWhileLoadingReachesNoDestroyedObject) {
  WaitForBrowser();
  server_.AddPage("/slow", "<img src='/missing.png'><p>slow</p>");
  bool loading = false;
  control_->SetLoadingStateChangeHandler([&](bool is_loading, bool, bool) {
    loading = is_loading;
    waiter_.Poke();
  });
  control_->LoadUrl(CefString(server_.Url("/slow")));
  // Makes sure that the window goes away in the middle of a load, while notifications are still to
  // come.
  ASSERT_TRUE(waiter_.RunUntil([&] { return loading; }));
  // The handlers above point into this test; a notification reaching the
  // destroyed control would run them (and trip the sanitizers).
  window_->DestroyNative();
  CloseWindow();
  // Polling keeps the loop turning, so a late notification would be delivered here, within the
  // test.
  ASSERT_TRUE(waiter_.PollUntil([] { return dor_eved::CefManager::GetInstance()->browser_count() == 0; }));
}

// The engine's creation and close reports and the handler's notifications
// wait in one queue: a browser that starts loading at once is reported
// created before its first notification, and closed after its last.
TEST_F(BrowserControlTest, CreationComesBeforeTheFirstNotificationAndCloseLast) {
  WaitForBrowser();
  server_.AddPage("/first", "<title>first</title><p>first</p>");
  dor_eved::CefNativeControl recorder;  // without a host: a delegate only
  std::vector<std::string> events;
  auto record = [&](const char* event) {
    events.emplace_back(event);
    waiter_.Poke();
  };
  recorder.SetAfterCreatedHandler([&](CefRefPtr<CefBrowser>) { record("created"); });
  recorder.SetLoadingStateChangeHandler([&](bool loading, bool, bool) { record(loading ? "loading" : "idle"); });
  recorder.SetUrlChangeHandler([&](const std::u16string&) { record("address"); });
  recorder.SetTitleChangeHandler([&](const std::u16string&) { record("title"); });
  recorder.SetLoadStartHandler([&] { record("start"); });
  recorder.SetLoadEndHandler([&](int) { record("end"); });
  recorder.SetBeforeCloseHandler([&](CefRefPtr<CefBrowser>) { record("closed"); });
  CefRefPtr<dor_eved::BrowserHandler> handler = new dor_eved::BrowserHandler();
  // The delegate has to be attached before the browser is created, or the first events would go
  // unrecorded.
  handler->AttachDelegate(&recorder);

  testing_support::TestWindow window;
  CefWindowInfo info;
  info.SetAsChild(window.native()->ContainerWidget(), CefRect(0, 0, 400, 300));
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, handler.get(), CefString(server_.Url("/first")),
                                            CefBrowserSettings(), nullptr, nullptr));
  ASSERT_TRUE(waiter_.RunUntil([&] { return std::ranges::count(events, "end") == 1; }));
  window.DestroyNative();
  // Asks this handler for its own count, since the fixture's browser is still open and keeps the
  // manager's count above zero.
  ASSERT_TRUE(waiter_.PollUntil([&] { return handler->browser_count() == 0; }));
  // A few more turns of the loop for anything still on its way.
  bool settled = false;
  base::MessageLoop::Current()->PostDelayedTask([&] { settled = true; }, std::chrono::milliseconds(200));
  ASSERT_TRUE(waiter_.PollUntil([&] { return settled; }));

  // With more than two events there is something between the first and the last, so the order
  // checks below cannot pass on an empty load.
  ASSERT_GT(events.size(), 2u);
  EXPECT_EQ(events.front(), "created");
  EXPECT_EQ(events.back(), "closed");
  // The first and last entries alone would not show a second creation or close in between.
  EXPECT_EQ(std::ranges::count(events, "created"), 1);
  EXPECT_EQ(std::ranges::count(events, "closed"), 1);
  // The handler is reference counted and may outlive this scope, while the recorder is a local;
  // detaching leaves no pointer to it behind.
  handler->AttachDelegate(nullptr);
}

// The control's recovery, with the client's own pages from the source tree.
class BrowserRecoveryTest : public BrowserFixture {
 protected:
  // The stopped page is looked up among the client's resources, so the manager must be running
  // before a web process is killed. Once for the whole suite is enough.
  static void SetUpTestSuite() {
    ui::GlobalManager::Startup(platform::FromUtf8(KESTRUNE_SOURCE_DIR "/resources/"), u"themes/default",
                               u"lang/zh_CN");
  }
  static void TearDownTestSuite() { ui::GlobalManager::Shutdown(); }

  // Kills the web process of the control's page once the page has one.
  void KillWebProcess() {
    auto* browser = dynamic_cast<engine::WebViewBrowser*>(control_->GetBrowser().get());
    ASSERT_NE(browser, nullptr);
    // An identifier of 0 means that there is no process yet. It must not reach kill, which takes 0
    // as the caller's whole process group and would end the test program itself. A failed
    // assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(waiter_.PollUntil([browser] { return browser->web_process_id() != 0; }));
    ASSERT_EQ(kill(browser->web_process_id(), SIGKILL), 0);
  }
  int CountReports(const std::string& tag) const {
    // Reports pile up over reloads, so their number tells how often the page has run.
    return static_cast<int>(std::count_if(reports_.begin(), reports_.end(), [&](const Report& r) { return r.tag == tag; }));
  }
  bool ShowsStoppedPage() const {
    const std::string url = control_->main_frame_url().ToString();
    // Only the scheme and the end are compared, because the middle depends on where the source
    // tree lies.
    return url.starts_with("file:") && url.ends_with("/resources/pages/stopped.html");
  }
};

TEST_F(BrowserRecoveryTest, EndedWebProcessIsReloadedThriceThenTheStoppedPageWaitsForThePlayer) {
  WaitForBrowser();
  int recovered = 0;
  control_->SetPageRecoveredHandler([&] {
    ++recovered;
    waiter_.Poke();
  });
  // Registered once for this browser; the reloaded pages find it again.
  ASSERT_TRUE(control_->RegisterNativeFunction(
      u"Local", [](const std::string&, dor_eved::ReportResult report) { report(false, R"({"local":1})"); }, false));
  // Each run of the page leaves three traces: a focused field, a page function that returns no
  // object, and a report that needs the native function registered above.
  server_.AddPage("/game", std::string(kReportScript) +
                               "<input id=field><script>field.focus();"
                               "DedEreZudAzozudid.register('Never', () => {});"
                               "DedEreZudAzozudid.call('Local', {}, (error, result) => report('local', [error, result]));"
                               "</script>");
  const std::string game = server_.Url("/game");
  Load("/game");
  ASSERT_TRUE(WaitForReport("local"));
  EXPECT_EQ(FindReport("local")->json, R"({"tag":"local","value":[false,{"local":1}]})");
  dor_eved::BrowserHandler* handler = control_->browser_handler();
  EXPECT_TRUE(handler->focused_node_editable());
  // A call into the page whose function gives no object: it runs no
  // callback, and neither its answer nor the process's end leaves it waiting.
  bool answered = false;
  ASSERT_TRUE(control_->CallPageFunction(u"Never", "{}", [&](const std::string&) { answered = true; }));
  // The loop has not turned since the call, so its callback must still be waiting.
  EXPECT_EQ(control_->script_bridge()->waiting_native_callbacks(), 1u);

  auto* manager = dor_eved::CefManager::GetInstance();
  for (int round = 1; round <= dor_eved::ReloadLimit::kMaxReloads; ++round) {
    SCOPED_TRACE(round);
    KillWebProcess();
    ASSERT_TRUE(waiter_.RunUntil([&] { return recovered == round; }));
    // The first load counts too: after round 2 there are 2 recoveries, but 3 reports and 3 hits.
    // The report also shows that the native function still answers the new process.
    ASSERT_TRUE(waiter_.RunUntil([&] { return CountReports("local") == round + 1; }));
    EXPECT_EQ(control_->main_frame_url().ToString(), game);
    EXPECT_EQ(server_.Hits("/game"), round + 1);
    EXPECT_EQ(control_->script_bridge()->waiting_native_callbacks(), 0u);
    // Both counts stay at 1, so the reload took place in the same browser and no second one was
    // made.
    EXPECT_EQ(manager->browser_count(), 1);
    EXPECT_EQ(handler->browser_count(), 1u);
  }
  EXPECT_FALSE(answered);

  // The fourth end in a row: the client's own page, no reload.
  const size_t loads = load_ends_.size();
  KillWebProcess();
  ASSERT_TRUE(waiter_.RunUntil([&] { return load_ends_.size() > loads; }));
  EXPECT_TRUE(ShowsStoppedPage()) << control_->main_frame_url().ToString();
  // The main frame now shows the client's page, so the game's address is kept apart for the reload
  // button.
  EXPECT_EQ(control_->stopped_address().ToString(), game);
  EXPECT_EQ(server_.Hits("/game"), dor_eved::ReloadLimit::kMaxReloads + 1);
  EXPECT_EQ(recovered, dor_eved::ReloadLimit::kMaxReloads);
  // The field focused in the dead process is no longer anybody's.
  EXPECT_FALSE(handler->focused_node_editable());

  // Its reload button brings the page back, and with it the reloads.
  control_->GetBrowser()->GetMainFrame()->LoadURL(CefString("javascript:document.getElementById('reload').click()"));
  ASSERT_TRUE(waiter_.PollUntil([&] { return control_->main_frame_url().ToString() == game; }));
  // One report from the first load, one from each automatic reload and one from the button.
  ASSERT_TRUE(waiter_.RunUntil([&] { return CountReports("local") == dor_eved::ReloadLimit::kMaxReloads + 2; }));
  EXPECT_TRUE(control_->stopped_address().empty());
  // One more end after the button is recovered again instead of leading to the stopped page, so
  // the count of reloads has started over.
  KillWebProcess();
  ASSERT_TRUE(waiter_.RunUntil([&] { return recovered == dor_eved::ReloadLimit::kMaxReloads + 1; }));
  EXPECT_EQ(manager->browser_count(), 1);
}

TEST(ClientAppSwitchesTest, BrowserProcessGetsTheSevenSwitchesInOrder) {
  CefRefPtr<dor_eved::ClientApp> app = new dor_eved::ClientApp();
  CefRefPtr<CefCommandLine> browser_line = CefCommandLine::CreateCommandLine();
  // An empty process type stands for the browser process, the only one of the two asked here that
  // gets switches.
  app->OnBeforeCommandLineProcessing(CefString(), browser_line);
  std::vector<std::string> got;
  for (const auto& [name, value] : browser_line->GetSwitches())
    got.push_back(name.ToString() + "=" + value.ToString());
  // Name and value are joined by an equals sign, so a switch without a value ends in one.
  // Comparing whole vectors checks the order as well.
  EXPECT_EQ(got, (std::vector<std::string>{"ppapi-flash-version=20.0.0.228",
                                           "ppapi-flash-path=PepperFlash\\pepflashplayer.dll", "process-per-site=",
                                           "enable-webgl=1", "ignore-gpu-blacklist=1", "high-dpi-support=1",
                                           "force-device-scale-factor=1"}));

  // A fresh command line, so that nothing added by the first call can show up in the renderer's.
  CefRefPtr<CefCommandLine> render_line = CefCommandLine::CreateCommandLine();
  app->OnBeforeCommandLineProcessing(CefString("renderer"), render_line);
  EXPECT_TRUE(render_line->GetSwitches().empty());
}

// Runs during static initialisation, before the tests start, so the engine environment is set up
// around all of them. GoogleTest owns the object; the pointer only gives the call a place to
// stand.
const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new testing_support::EngineEnvironment());

}  // namespace
