// Browsers over the real WebKitGTK engine, under Xvfb, with pages from a
// loopback server and the test render module in the web processes.
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "EngineFixture.h"
#include "TestMessages.h"
#include "engine/webkit/WebViewBrowser.h"
#include "engine/relay/RelayTestSupport.h"
#include "engine/relay/SocketRelay.h"

namespace test {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Adds the pages these tests share to the loopback server. Each test then drives a browser through
// the engine interfaces and judges it by what the recording client collected: events, titles,
// messages and the like.
class BrowserTest : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    // Comes first because the lines below already use the server.
    EngineTest::SetUpTestSuite();
    server_->Add("/page", "<html><head><title>Page</title></head><body>page</body></html>");
    // An error status with a page of its own: the load has to end with 410 and still deliver the
    // title.
    server_->Add("/gone", "<html><head><title>Gone</title></head></html>", 410);
    server_->Add("/popups",
                 "<html><body><a id='blank' target='_blank' href='/popup-link'>x</a></body></html>");
    server_->Add("/form", "<html><body><input id='text'><button id='button'>b</button></body></html>");
    server_->Add("/frames", "<html><body><iframe src='/page'></iframe></body></html>");
    // Calls while the page is being parsed, with the callback directly after the name and no
    // parameters between them.
    server_->Add("/caller", "<html><body><script>DedEreZudAzozudid.call('Sub', () => {});</script></body></html>");
    // The content type is one the engine does not display, so navigating here turns into a
    // download.
    server_->Add("/files/report.bin", "downloaded bytes", 200, "application/octet-stream");
    server_->Add("/calling-frame", "<html><head><title>t</title></head><body><iframe src='/caller'></iframe></body></html>");
    server_->Add("/form-frame", "<html><body><input id='text'><iframe src='/page'></iframe></body></html>");
    server_->Add("/console", "<html><body><script>console.log('early');</script></body></html>");
  }

  // A round trip to the page: everything the render process sent before
  // has arrived once it returns.
  void RoundTrip(CefRefPtr<CefBrowser> browser) {
    // Counted before sending, so that an answer to some earlier ping cannot end the wait.
    const size_t before = client_->CountMessages(kPong);
    browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create(kPing));
    RunUntil([&] { return client_->CountMessages(kPong) > before; });
  }

  // How many frames of |browser| the render process knows.
  int RenderFrameCount(CefRefPtr<CefBrowser> browser) {
    // Request and answer share one message name; the count tells a new answer from those of
    // earlier calls.
    const size_t before = client_->CountMessages(kFrames);
    browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create(kFrames));
    // -1 can't be mistaken for a real count, so a missing answer fails the caller's comparison.
    if (!RunUntil([&] { return client_->CountMessages(kFrames) > before; })) return -1;
    // Reads the newest message, so this suits moments when the page is not sending messages of its
    // own.
    return client_->messages.back()->GetArgumentList()->GetInt(0);
  }

  size_t Count(const std::string& event) const {
    return std::count(client_->events.begin(), client_->events.end(), event);
  }
};

TEST_F(BrowserTest, LoadsReportStartEndWithStatusTitleAndAddress) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  // A null title means that none is checked: "/missing" is not registered above, and the test
  // makes no claim about the body that comes with its 404.
  const struct {
    const char* path;
    int status;
    const char* title;
  } kCases[] = {{"/page", 200, "Page"}, {"/gone", 410, "Gone"}, {"/missing", 404, nullptr}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    // Without this, front() below would be "created" or the start of the previous case instead of
    // the start of this load.
    client_->events.clear();
    LoadAndWait(browser, server_->Url(c.path));
    ASSERT_FALSE(client_->load_ends.empty());
    EXPECT_EQ(client_->load_ends.back(), std::make_pair(std::string("main"), c.status));
    EXPECT_EQ(client_->events.front(), "start");
    EXPECT_EQ(client_->addresses.back(), server_->Url(c.path));
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_->Url(c.path));
    if (c.title) {
      EXPECT_TRUE(WaitForTitle(c.title));
    }
  }
  // Three pages were loaded one after another and the last is showing, so there is history behind
  // it and none ahead.
  EXPECT_TRUE(browser->CanGoBack());
  EXPECT_FALSE(browser->CanGoForward());
}

TEST_F(BrowserTest, CookiesPersistUnderTheCachePath) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  // The max-age makes this a persistent cookie; a session cookie would have no reason to reach the
  // disk. Setting the title afterwards signals that the script has run.
  Eval(browser, "document.cookie = 'player=1; max-age=3600'; document.title = 'cookie set';");
  EXPECT_TRUE(WaitForTitle("cookie set"));
  std::string cookies = cache_path_ + "/cookies.sqlite";
  // The file is written some time after the cookie is set, hence the wait. Its existence is
  // checked, not its contents.
  EXPECT_TRUE(RunUntil([&] { return g_file_test(cookies.c_str(), G_FILE_TEST_EXISTS); }));
}

TEST_F(BrowserTest, CreateBrowserLoadsItsFirstAddressAfterReportingCreation) {
  CreateBrowser(server_->Url("/page"));
  RunUntil([&] { return !client_->load_ends.empty(); });
  // The client must know the browser before it hears of any load in it, so "created" has to
  // precede the events of the first address.
  EXPECT_EQ(client_->events.front(), "created");
  EXPECT_EQ(client_->load_ends.front().second, 200);
}

TEST_F(BrowserTest, CancelledNavigationLeavesThePageAsItWas) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  client_->cancel_containing = "blocked";
  // Drops the events of the first load, so that whatever the blocked navigation causes stands
  // alone in the list.
  client_->events.clear();
  Eval(browser, "location.href = '/blocked';");
  // Makes sure the navigation was really asked about before the test looks for its effects;
  // otherwise it could pass by checking too early.
  RunUntil([&] { return Contains(client_->navigations, server_->Url("/blocked")); });
  // A round trip to the page afterwards: it is still the old page.
  CefRefPtr<CefProcessMessage> ping = CefProcessMessage::Create(kPing);
  ping->GetArgumentList()->SetString(0, "after");
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, ping);
  // No ping was sent earlier in this test, so a count of one is the answer to this one.
  RunUntil([&] { return client_->CountMessages(kPong) == 1; });
  // Neither a start nor an end was reported for the cancelled address.
  EXPECT_TRUE(client_->events.empty());
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_->Url("/page"));
}

TEST_F(BrowserTest, NewWindowRequestsReachOnBeforePopupAndMakeNoBrowser) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/popups"));
  // Covers both ways to ask for a window: a link with a blank target and a call from script.
  Eval(browser, "document.getElementById('blank').click(); window.open('/popup-script');");
  // Waits for both requests; the checks that follow don't depend on which arrives first.
  RunUntil([&] { return client_->popups.size() == 2; });
  EXPECT_TRUE(Contains(client_->popups, server_->Url("/popup-link")));
  EXPECT_TRUE(Contains(client_->popups, server_->Url("/popup-script")));
  // The one browser is the opener itself.
  EXPECT_EQ(client_->created.size(), 1u);
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_->Url("/popups"));
}

TEST_F(BrowserTest, ScriptDialogsAreSuppressed) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  // A suppressed confirm gives false and a suppressed prompt gives null despite its default 'x',
  // so the title becomes "after:false:null". That the title changes at all shows that no dialog
  // blocked the script.
  Eval(browser, "alert('a'); document.title = 'after:' + confirm('c') + ':' + prompt('p', 'x');");
  EXPECT_TRUE(WaitForTitle("after:false:null"));
  // The client still hears of each dialog, in the order the page opened them.
  EXPECT_EQ(client_->dialogs, (std::vector<std::string>{"a", "c", "p"}));
}

TEST_F(BrowserTest, ProcessMessagesCarryTheirArgumentsBothWays) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  CefRefPtr<CefProcessMessage> ping = CefProcessMessage::Create(kPing);
  // Characters outside ASCII and embedded quotes show up any loss in encoding or escaping between
  // the processes.
  ping->GetArgumentList()->SetString(0, u"数据 ☃ \"quoted\"");
  // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int and
  // so cannot simply be negated.
  ping->GetArgumentList()->SetInt(1, -2147483647 - 1);
  ping->GetArgumentList()->SetBool(2, true);
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, ping);
  RunUntil([&] { return client_->CountMessages(kPong) == 1; });
  CefRefPtr<CefListValue> args = client_->messages.back()->GetArgumentList();
  EXPECT_EQ(args->GetString(0).ToString16(), u"数据 ☃ \"quoted\"");
  EXPECT_EQ(args->GetInt(1), -2147483647 - 1);
  EXPECT_TRUE(args->GetBool(2));
  EXPECT_TRUE(client_->message_frames.back()->IsMain());
  // The frame handed over with the answer has to be the one the ping was sent through, not merely
  // some main frame.
  EXPECT_EQ(client_->message_frames.back()->GetIdentifier(), browser->GetMainFrame()->GetIdentifier());
}

// page → native function (render) → browser → render → page callback.
TEST_F(BrowserTest, ExtensionNativeFunctionsReachTheHandlerAndAnswerThePage) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  // Plays the browser side. A call carries the function name, the parameters as JSON and a number;
  // the reply carries that number back first, then the error flag and the result as JSON.
  client_->on_message = [](CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message) {
    if (message->GetName() != CefString(kCall)) return;
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(kReply);
    // The number returns unchanged, so that the render side can match the reply to the page
    // callback that is waiting for it.
    reply->GetArgumentList()->SetInt(0, message->GetArgumentList()->GetInt(2));
    reply->GetArgumentList()->SetBool(1, false);
    reply->GetArgumentList()->SetString(
        2, "{\"name\":\"" + message->GetArgumentList()->GetString(0).ToString() + "\",\"params\":" +
               message->GetArgumentList()->GetString(1).ToString() + "}");
    // Goes through the main frame, which is also the caller here because the script below runs in
    // the top page.
    frame->GetBrowser()->GetMainFrame()->SendProcessMessage(PID_RENDERER, reply);
  };
  LoadAndWait(browser, server_->Url("/page"));
  // The array and the non-ASCII character pass through JSON in both directions. The callback gets
  // false and the parsed object, and stringifying that object gives the text expected below.
  Eval(browser,
       "DedEreZudAzozudid.call('Echo', {a: [1, '二']}, (error, result) => {"
       "  document.title = 'cb:' + error + ':' + JSON.stringify(result); });");
  EXPECT_TRUE(WaitForTitle("cb:false:{\"name\":\"Echo\",\"params\":{\"a\":[1,\"二\"]}}"));
  // Without a callback function the call throws in the page at once, as a real Error object that
  // the page can catch.
  Eval(browser,
       "try { DedEreZudAzozudid.call('Echo', {}); } catch (e) {"
       "  document.title = 'thrown:' + (e instanceof Error) + ':' + e.message; }");
  EXPECT_TRUE(WaitForTitle("thrown:true:Invalid arguments."));
  // The natives stay out of the page's global object.
  Eval(browser, "document.title = 'globals:' + typeof call + ':' + typeof register;");
  EXPECT_TRUE(WaitForTitle("globals:undefined:undefined"));
}

// Answers sent to a sub-frame that called reach that frame, in the order
// they were sent.
TEST_F(BrowserTest, AnswersToAFramesMessageReachThatFrameInOrder) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  client_->on_message = [](CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message) {
    if (message->GetName() != CefString(kCall)) return;
    // The two scripts show both target and order. Run in the sub-frame in turn they give "sub:"
    // and then "sub:second"; run in the top frame they would begin with "main:", and in reverse
    // order the title would end as "sub:".
    for (const char* script : {"top.document.title = (window === top ? 'main' : 'sub') + ':';",
                               "top.document.title += 'second';"}) {
      CefRefPtr<CefProcessMessage> eval = CefProcessMessage::Create(kEval);
      eval->GetArgumentList()->SetString(0, script);
      // Answers through the frame that came with the message, not through the browser's main
      // frame.
      frame->SendProcessMessage(PID_RENDERER, eval);
    }
  };
  LoadAndWait(browser, server_->Url("/calling-frame"));
  EXPECT_TRUE(WaitForTitle("sub:second"));
}

// Hears downloads; Continue goes to |destination| when one is set.
class DownloadClient : public RecordingClient, public CefDownloadHandler {
 public:
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    suggested.push_back(suggested_name.ToString());
    // With no destination the callback is neither answered nor stored here, so it is released when
    // the last reference goes. False asks for no save dialog.
    if (!destination.empty()) callback->Continue(destination, false);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override {
    // Updates also arrive for downloads still in progress; those match neither condition and are
    // ignored.
    if (item->IsComplete()) completed.push_back(item->GetFullPath().ToString());
    if (item->IsCanceled()) ++canceled;
  }

  std::string destination;
  std::vector<std::string> suggested, completed;
  int canceled = 0;
  IMPLEMENT_REFCOUNTING(DownloadClient);
};

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, so a
// comparison with expected contents fails in the ordinary way.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(BrowserTest, DownloadsGoOnOnlyWhenContinued) {
  char* folder = g_dir_make_tmp("download-test-XXXXXX", nullptr);
  // Copies the folder name, which makes it possible to free the GLib string straight after.
  const std::string target = std::string(folder) + "/saved.bin";
  g_free(folder);

  // Kept under its own type as well, because the download lists are not members of the client_
  // type.
  CefRefPtr<DownloadClient> client = new DownloadClient();
  client->destination = target;
  // Set before CreateBrowser, so that the new browser reports to this client.
  client_ = client;
  CefRefPtr<CefBrowser> continued = CreateBrowser();
  continued->GetMainFrame()->LoadURL(server_->Url("/files/report.bin"));
  // Waits for the download rather than a load end, since the address never becomes a page.
  ASSERT_TRUE(RunUntil([&] { return !client->completed.empty(); }));
  // The name suggested is the last part of the address.
  EXPECT_EQ(client->suggested, std::vector<std::string>{"report.bin"});
  EXPECT_EQ(client->completed[0], target);
  EXPECT_EQ(ReadFile(target), "downloaded bytes");

  // The callback released unanswered: the download is cancelled.
  CefRefPtr<DownloadClient> refusing = new DownloadClient();
  client_ = refusing;
  CefRefPtr<CefBrowser> refused = CreateBrowser();
  refused->GetMainFrame()->LoadURL(server_->Url("/files/report.bin"));
  // Checks for more than zero rather than exactly one, because each update that finds the item
  // cancelled adds to the count.
  ASSERT_TRUE(RunUntil([&] { return refusing->canceled > 0; }));
  EXPECT_EQ(refusing->suggested.size(), 1u);
  EXPECT_TRUE(refusing->completed.empty());
}

TEST_F(BrowserTest, ReloadReleasesTheOldScriptContext) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  browser->Reload();
  // Reloading replaces the document, and with it the script context of the old one; the render
  // module reports that release in a message.
  RunUntil([&] { return client_->CountMessages(kContextReleased) >= 1; });
  CefRefPtr<CefListValue> args = client_->messages.back()->GetArgumentList();
  EXPECT_EQ(args->GetString(0).ToString(), server_->Url("/page"));
  EXPECT_TRUE(args->GetBool(1)) << "the frame answers with the released context during the hook";
}

TEST_F(BrowserTest, FocusedNodeChangesTellEditability) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/form"));
  // The view itself needs the focus before moves between elements count as focus changes in the
  // page.
  browser->GetHost()->SetFocus(true);
  // The order matters: each step has to change what is focused, and the blur takes effect because
  // the step before it focused the button. The last step makes the body itself editable, which
  // must count just like an input.
  const struct {
    const char* script;
    const char* expected;
  } kSteps[] = {
      {"document.getElementById('text').focus();", "editable"},
      {"document.getElementById('button').focus();", "other"},
      {"document.getElementById('button').blur();", "none"},
      {"document.body.contentEditable = 'true'; document.body.focus();", "editable"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.script);
    // Taken anew for each step, so that a message from the previous step cannot satisfy the wait.
    size_t before = client_->CountMessages(kFocus);
    Eval(browser, step.script);
    ASSERT_TRUE(RunUntil([&] { return client_->CountMessages(kFocus) > before; }));
    EXPECT_EQ(client_->messages.back()->GetArgumentList()->GetString(0).ToString(), step.expected);
  }
}

TEST_F(BrowserTest, SubFramesReportTheirLoadsWithTheirOwnFrames) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/frames"));
  RunUntil([&] { return Contains(client_->events, "sub-end"); });
  // The load ends of both frames share one list, and the first part of each pair tells them apart.
  auto sub = std::find_if(client_->load_ends.begin(), client_->load_ends.end(),
                          [](const auto& end) { return end.first == "sub"; });
  ASSERT_NE(sub, client_->load_ends.end());
  std::vector<int64_t> ids = browser->GetFrameIdentifiers();
  // The main frame and the iframe, each with an identifier of its own.
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
}

// Only events the engine raised count: a page's own "load" and focus events
// report nothing.
TEST_F(BrowserTest, EventsAPageDispatchesItselfReportNothing) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/form-frame"));
  // Exactly one real load end is the baseline; the check after the dispatched events compares
  // against it.
  ASSERT_TRUE(RunUntil([&] { return Count("sub-end") == 1; }));
  browser->GetHost()->SetFocus(true);
  Eval(browser, "document.getElementById('text').focus();");
  // The baseline for focus: the one change made by the focus() call above.
  ASSERT_TRUE(RunUntil([&] { return client_->CountMessages(kFocus) == 1; }));

  // Five rounds of each kind. If script-made events were counted, the sub-frame load ends would
  // rise from 1 to 6 and the focus messages would go past 1 as well.
  Eval(browser,
       "const input = document.getElementById('text');"
       "for (let i = 0; i < 5; ++i) {"
       "  frames[0].dispatchEvent(new Event('load'));"
       "  window.dispatchEvent(new FocusEvent('focusout'));"
       "  input.dispatchEvent(new FocusEvent('focusin', {bubbles: true}));"
       "}");
  // Gives any report the events caused time to arrive; without it the unchanged counts below would
  // prove nothing.
  RoundTrip(browser);
  EXPECT_EQ(Count("sub-end"), 1u);
  EXPECT_EQ(client_->CountMessages(kFocus), 1u);
}

// A removed iframe leaves nothing behind: its context is released, both
// processes forget the frame, and its frame object sends nothing.
TEST_F(BrowserTest, RemovedFramesAreReleasedInBothProcesses) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/frames"));
  ASSERT_TRUE(RunUntil([&] { return Count("sub-end") == 1; }));
  // Holds a reference across the removal, so that the frame object can still be questioned and
  // used after its iframe is gone.
  CefRefPtr<CefFrame> sub;
  for (int64_t id : browser->GetFrameIdentifiers())
    if (!browser->GetFrame(id)->IsMain()) sub = browser->GetFrame(id);
  ASSERT_TRUE(sub);

  Eval(browser, "document.querySelector('iframe').remove();");
  ASSERT_TRUE(RunUntil([&] { return client_->CountMessages(kContextReleased) == 1; }));
  EXPECT_EQ(client_->messages.back()->GetArgumentList()->GetString(0).ToString(), server_->Url("/page"));
  // Waited for separately from the context message, since the browser side may drop the frame a
  // little later.
  ASSERT_TRUE(RunUntil([&] { return !sub->IsValid(); }));
  EXPECT_EQ(browser->GetFrameIdentifiers().size(), 1u);
  // Asks the render process too: just the main frame is left on that side.
  EXPECT_EQ(RenderFrameCount(browser), 1);

  // Frames added and removed again and again: the tables stay as small.
  Eval(browser,
       "for (let i = 0; i < 4; ++i) {"
       "  const frame = document.createElement('iframe'); frame.src = '/page'; document.body.appendChild(frame); }");
  // One load end from the original iframe and four from the new ones.
  ASSERT_TRUE(RunUntil([&] { return Count("sub-end") == 5; }));
  // The main frame and four iframes. The removed one is no longer counted, or this would be 6.
  EXPECT_EQ(RenderFrameCount(browser), 5);
  Eval(browser, "document.querySelectorAll('iframe').forEach((frame) => frame.remove());");
  // One release from the first removal plus four now.
  ASSERT_TRUE(RunUntil([&] { return client_->CountMessages(kContextReleased) == 5; }));
  ASSERT_TRUE(RunUntil([&] { return browser->GetFrameIdentifiers().size() == 1; }));
  EXPECT_EQ(RenderFrameCount(browser), 1);

  // Sends a script through the removed frame that would rename the top page if it ran anywhere.
  CefRefPtr<CefProcessMessage> eval = CefProcessMessage::Create(kEval);
  eval->GetArgumentList()->SetString(0, "top.document.title = 'ran in a removed frame';");
  sub->SendProcessMessage(PID_RENDERER, eval);
  // Lets the page handle what was sent before the titles are searched, so that a script which did
  // get through would have shown itself.
  RoundTrip(browser);
  EXPECT_TRUE(std::find(client_->titles.begin(), client_->titles.end(), "ran in a removed frame") ==
              client_->titles.end());
}

// Console messages cross to the browser process only for a client that
// wants them; those written before the page heard the answer are kept.
TEST_F(BrowserTest, ConsoleMessagesCrossOnlyForAClientThatWantsThem) {
  // Differs from the recording client in this one answer, so both passes of the loop use the same
  // recording.
  class QuietClient : public RecordingClient {
   public:
    bool WantsConsoleMessages() override { return false; }
  };
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    // A new client for each pass starts with an empty console list.
    client_ = wanted ? new RecordingClient() : new QuietClient();
    CefRefPtr<CefBrowser> browser = CreateBrowser();
    LoadAndWait(browser, server_->Url("/console"));
    // Written after the load, whereas 'early' is logged during parsing. Together they cover a
    // message from before the client's answer was known and one from after it.
    Eval(browser, "console.log('later');");
    RoundTrip(browser);
    const std::vector<std::string> expected = wanted ? std::vector<std::string>{"early", "later"}
                                                     : std::vector<std::string>{};
    EXPECT_EQ(client_->console, expected);
    browser->GetHost()->CloseBrowser(true);
    // The first browser has to be gone before the next pass replaces client_.
    RunUntil([&] { return client_->alive == 0; });
  }
}

// Frames belong to one web process: after a restart the old ones are
// invalid, and a message sent through them reaches no page.
TEST_F(BrowserTest, FramesOfAnEndedWebProcessSendNothing) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  CefRefPtr<CefFrame> old_main = browser->GetMainFrame();
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(browser->GetHost()->GetWindowHandle()));
  // Holds as soon as the process is terminated; the test does not run the loop first.
  EXPECT_FALSE(old_main->IsValid());
  // The wait after the reload needs a load end beyond those already recorded.
  const size_t loads = client_->load_ends.size();
  browser->Reload();
  ASSERT_TRUE(RunUntil([&] { return client_->load_ends.size() > loads; }));
  CefRefPtr<CefFrame> new_main = browser->GetMainFrame();
  EXPECT_TRUE(new_main->IsValid());
  // Identifiers are not reused across web processes, so an old frame can't be confused with the
  // new main frame.
  EXPECT_NE(new_main->GetIdentifier(), old_main->GetIdentifier());

  // The old frame goes first: if its ping did reach the page, "old" would be answered along with
  // "new" and the list below would differ.
  for (const auto& [frame, tag] : {std::make_pair(old_main, "old"), std::make_pair(new_main, "new")}) {
    CefRefPtr<CefProcessMessage> ping = CefProcessMessage::Create(kPing);
    ping->GetArgumentList()->SetString(0, tag);
    frame->SendProcessMessage(PID_RENDERER, ping);
  }
  RoundTrip(browser);
  std::vector<std::string> answered;
  for (const auto& message : client_->messages) {
    // An answer carries the arguments of its ping. The size check leaves out the one from
    // RoundTrip, whose ping has none.
    if (message->GetName() == CefString(kPong) && message->GetArgumentList()->GetSize() > 0)
      answered.push_back(message->GetArgumentList()->GetString(0).ToString());
  }
  EXPECT_EQ(answered, std::vector<std::string>{"new"});
}

TEST_F(BrowserTest, HostOperationsPlaceHideAndMuteTheView) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  auto* view = static_cast<GtkWidget*>(host->GetWindowHandle());
  ASSERT_TRUE(GTK_IS_WIDGET(view));
  EXPECT_EQ(gtk_widget_get_parent(view), fixed_);

  host->SetBounds(10, 20, 300, 200);
  // GTK allocates sizes while the loop runs, not inside SetBounds, so the test waits for the
  // result.
  RunUntil([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(view, &a);
    return a.x == 10 && a.y == 20 && a.width == 300 && a.height == 200;
  });
  host->SetBounds(10, 20, 0, 0);
  RunUntil([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(view, &a);
    // A widget's allocation may stay at 1 by 1 even when nothing was asked for, so the test does
    // not insist on zero.
    return a.width <= 1 && a.height <= 1;
  });
  // Empty bounds hide the view altogether rather than leaving a tiny one on screen.
  EXPECT_FALSE(gtk_widget_get_mapped(view));
  host->SetBounds(0, 0, 200, 100);
  // Bounds with a size bring the hidden view back without any separate call to show it.
  RunUntil([&] { return gtk_widget_get_mapped(view) && gtk_widget_get_allocated_width(view) == 200; });

  EXPECT_FALSE(host->IsAudioMuted());
  host->SetAudioMuted(true);
  EXPECT_TRUE(host->IsAudioMuted());
  host->SetAudioMuted(false);
  EXPECT_FALSE(host->IsAudioMuted());
}

TEST_F(BrowserTest, DeveloperToolsOpenAsABrowserOfTheirOwnClient) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  CefRefPtr<RecordingClient> tools = new RecordingClient();
  CefWindowInfo info;
  info.width = 900;
  info.height = 700;
  browser->GetHost()->ShowDevTools(info, tools, CefBrowserSettings(), CefPoint());
  RunUntil([&] { return tools->alive == 1; });
  EXPECT_TRUE(browser->GetHost()->HasDevTools());
  // The tools report their browser to the client passed in, and their view leads to the window
  // they opened in.
  auto* view = static_cast<GtkWidget*>(tools->created.front()->GetHost()->GetWindowHandle());
  GtkWidget* window = gtk_widget_get_toplevel(view);
  int width = 0, height = 0;
  // Reads the default size, which is what was requested for the window; the actual size may be
  // changed by a window manager.
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 700);
  browser->GetHost()->CloseDevTools();
  RunUntil([&] { return tools->alive == 0; });
  EXPECT_FALSE(browser->GetHost()->HasDevTools());
  EXPECT_EQ(client_->created.size(), 1u) << "the tools are not a browser of the page's client";
}

TEST_F(BrowserTest, FullScreenContentCoversTheWindowUntilItLeaves) {
  // The box spans the full width and is 300 pixels high from the top, so a click at 50, 50 hits
  // it. The title reports each change of full screen back to the test.
  server_->Add("/fullscreen",
               "<html><body style='margin:0'><div id='box' style='width:100%;height:300px;background:#c33'></div>"
               "<script>box.onclick = () => box.requestFullscreen();"
               "document.onfullscreenchange = () => document.title = 'fs:' + !!document.fullscreenElement;"
               "</script></body></html>");
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/fullscreen"));
  auto* view = static_cast<GtkWidget*>(browser->GetHost()->GetWindowHandle());
  auto allocation = [&] {
    GtkAllocation a;
    gtk_widget_get_allocation(view, &a);
    return a;
  };
  auto window_size = [&] {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    return std::make_pair(width, height);
  };
  auto at_host_bounds = [&] {
    GtkAllocation a = allocation();
    return a.x == 0 && a.y == 0 && a.width == 400 && a.height == 300;
  };
  // The click below is aimed at screen coordinates, so the view has to be in its place first.
  ASSERT_TRUE(RunUntil(at_host_bounds));
  // Leaving full screen must restore exactly this window size.
  const std::pair<int, int> before = window_size();
  GdkRectangle monitor;
  gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_display_get_default(), gtk_widget_get_window(window_)),
                           &monitor);
  // Window and view are both compared: the window could fill the monitor while the view kept its
  // old bounds.
  auto covers_monitor = [&] {
    GtkAllocation a = allocation();
    return window_size() == std::make_pair(monitor.width, monitor.height) && a.width == monitor.width &&
           a.height == monitor.height;
  };

  // Entered by a real click (full screen needs a user gesture), left by
  // Escape; then entered again and left by the page itself.
  int x = 0, y = 0;
  // The pointer is moved in screen coordinates, so the window's origin is added to the offset
  // inside it.
  gdk_window_get_origin(gtk_widget_get_window(window_), &x, &y);
  std::string click = "xdotool mousemove " + std::to_string(x + 50) + " " + std::to_string(y + 50) + " click 1";
  // A nonzero result means the click could not be made; the test stops here instead of waiting for
  // a title that would not come.
  ASSERT_EQ(system(click.c_str()), 0);
  EXPECT_TRUE(WaitForTitle("fs:true"));
  EXPECT_TRUE(RunUntil(covers_monitor)) << window_size().first << "x" << window_size().second << " view "
                                        << allocation().width << "x" << allocation().height << " monitor "
                                        << monitor.width << "x" << monitor.height;
  browser->GetHost()->SetBounds(0, 0, 300, 200);  // the host's own layout goes on meanwhile
  EXPECT_TRUE(covers_monitor());
  ASSERT_EQ(system("xdotool key Escape"), 0);
  EXPECT_TRUE(WaitForTitle("fs:false"));
  // The view takes the 300 by 200 set during full screen, not the 400 by 300 it had on entering.
  EXPECT_TRUE(RunUntil([&] {
    GtkAllocation a = allocation();
    return window_size() == before && a.width == 300 && a.height == 200;
  }));

  // The titles of the first round would otherwise satisfy the waits of the second at once.
  client_->titles.clear();
  // Returns to the bounds that at_host_bounds expects at the end.
  browser->GetHost()->SetBounds(0, 0, 400, 300);
  ASSERT_EQ(system(click.c_str()), 0);
  EXPECT_TRUE(WaitForTitle("fs:true"));
  Eval(browser, "document.exitFullscreen();");
  EXPECT_TRUE(WaitForTitle("fs:false"));
  EXPECT_TRUE(RunUntil([&] { return window_size() == before && at_host_bounds(); }));
}

TEST_F(BrowserTest, BrowsersAreCountedFromCreationToClose) {
  CefRefPtr<CefBrowser> first = CreateBrowser();
  CefRefPtr<CefBrowser> second = CreateBrowser();
  EXPECT_EQ(client_->alive, 2);
  EXPECT_FALSE(first->IsSame(second));
  // The reference the client recorded and the one returned to the test stand for the same browser.
  EXPECT_TRUE(first->IsSame(client_->created.front()));
  second->GetHost()->CloseBrowser(true);
  RunUntil([&] { return client_->alive == 1; });
  // The browser object outlives its close while references remain, but it no longer offers a view.
  EXPECT_EQ(second->GetHost()->GetWindowHandle(), nullptr);
  second->GetMainFrame()->LoadURL(server_->Url("/page"));  // closed: does nothing
  first->GetHost()->CloseBrowser(true);
  RunUntil([&] { return client_->alive == 0; });
  // The complete list also shows that the LoadURL on the closed browser started no load.
  EXPECT_EQ(client_->events, (std::vector<std::string>{"created", "created", "closed", "closed"}));
}

// WebKit may still answer a closed page through its view until the page's
// web process has ended: the view outlives the browser until then.
TEST_F(BrowserTest, AClosedBrowsersViewIsKeptUntilItsWebProcessHasEnded) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  // The process id is not part of the browser interface, so the test reaches for the engine's own
  // class.
  auto& web_view = *dynamic_cast<engine::WebViewBrowser*>(browser.get());
  // The id reads as 0 until it is known.
  ASSERT_TRUE(RunUntil([&] { return web_view.web_process_id() != 0; }));
  // Copied before the close, because the process is checked after the browser is gone.
  const int pid = web_view.web_process_id();
  // Finalised, not just destroyed: the view's data goes last. The flag is
  // shared, in case the view outlives the test.
  auto finalized = std::make_shared<bool>(false);
  // GLib calls the function when it drops the view's data. The view owns a heap copy of the shared
  // pointer, so the flag stays valid whichever of the view and the test goes first.
  g_object_set_data_full(G_OBJECT(browser->GetHost()->GetWindowHandle()), "test-finalized",
                         new std::shared_ptr<bool>(finalized), [](gpointer flag) {
                           auto* shared = static_cast<std::shared_ptr<bool>*>(flag);
                           **shared = true;
                           delete shared;
                         });
  browser->GetHost()->CloseBrowser(true);
  RunUntil([&] { return client_->alive == 0; });
  // The client has been told of the close, yet the view must still exist at this point.
  EXPECT_FALSE(*finalized) << "released with the browser";
  EXPECT_TRUE(RunUntil([&] { return *finalized; }, 20)) << "kept after its process ended";
  // Signal 0 delivers nothing and just tests whether the process exists, so a nonzero result means
  // it is gone. A process that has ended but was not yet reaped would still count as existing.
  EXPECT_NE(kill(pid, 0), 0) << "released while its process ran";
}

TEST_F(BrowserTest, DestroyingTheHostWhileLoadingClosesTheBrowser) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  browser->GetMainFrame()->LoadURL(server_->Url("/slow"));
  // Ensures that the load is really under way, so that the window is destroyed in the middle of
  // it.
  RunUntil([&] { return browser->IsLoading(); });
  // Clears window_ along with the destruction, so that no pointer to the destroyed widget is left
  // behind.
  gtk_widget_destroy(std::exchange(window_, nullptr));
  RunUntil([&] { return client_->alive == 0; });
  EXPECT_EQ(client_->events.back(), "closed");
  EXPECT_FALSE(browser->IsLoading());
  browser->Reload();  // gone: does nothing
}

// WebKit's own WebSocket, which the Flash emulator's sockets use, through the
// socket relay to a TCP server and back.
TEST_F(BrowserTest, APagesWebSocketReachesATcpServerThroughTheSocketRelay) {
  relay_test::TcpServer game_server(&relay_test::Echo);
  std::string site = server_->Url("");
  // Skips the three characters of "://" to leave host and port, the form in which the relay is
  // told which site may connect.
  site = site.substr(site.find("://") + 3);  // "127.0.0.1:PORT"
  std::unique_ptr<engine::SocketRelay> relay =
      engine::SocketRelay::Start({{"127.0.0.1", game_server.port()}}, engine::ParseSocketSites(site));
  ASSERT_TRUE(relay);
  // The page takes the relay's address from the part after '#', so one page serves both loads
  // below. It sends "<login/>" and a zero byte; the echo shows the zero as '|', which proves that
  // it survived the trip.
  server_->Add("/socket", R"(<html><body><script>
    const socket = new WebSocket(location.hash.slice(1));
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => socket.send(new TextEncoder().encode('<login/>\0'));
    socket.onmessage = (e) => { document.title = 'echo ' + new TextDecoder().decode(e.data).replace('\0', '|'); };
    socket.onerror = () => { document.title = 'error'; };
  </script></body></html>)");
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/socket#" + relay->Proxies()[0].url));
  EXPECT_TRUE(WaitForTitle("echo <login/>|")) << (client_->titles.empty() ? "" : client_->titles.back());
  // One WebSocket led to one TCP connection.
  EXPECT_EQ(game_server.accepted(), 1);
  // The same page from another origin is refused: WebKit sends the page's
  // origin with the handshake.
  std::string elsewhere = server_->Url("/socket#" + relay->Proxies()[0].url);
  elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
  LoadAndWait(browser, elsewhere);
  EXPECT_TRUE(WaitForTitle("error"));
  // Still the connection from the first load: the refusal came before the relay connected to the
  // server.
  EXPECT_EQ(game_server.accepted(), 1);
}

}  // namespace
}  // namespace test
