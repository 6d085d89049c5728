// The script bridge end to end: pages in a real engine browser calling native
// functions and native code calling page functions.
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/CefJSBridge.h"
#include "browser/BrowserFixture.h"

namespace {

using testing_support::BrowserFixture;

// Records the page calls the browser process receives.
class RecordingControl : public dor_eved::CefNativeControl {
 public:
  bool OnNativeFunctionCall(const CefString& name, const CefString& params, int64_t page_call_id,
                            CefRefPtr<CefBrowser> browser) override {
    page_call_ids.push_back(page_call_id);
    names.push_back(name.ToString());
    return CefNativeControl::OnNativeFunctionCall(name, params, page_call_id, browser);
  }
  std::vector<int64_t> page_call_ids;
  std::vector<std::string> names;
};

class BridgeEngineTest : public BrowserFixture {
 protected:
  void SetUp() override {
    auto control = std::make_unique<RecordingControl>();
    recording_ = control.get();
    OpenWindow(std::move(control));
    WaitForBrowser();
    // "Echo" answers with its parameters; "Success" with a fixed object;
    // "Hold" keeps its reporter and never answers by itself.
    ASSERT_TRUE(control_->RegisterNativeFunction(
        u"Echo",
        [this](const std::string& params, dor_eved::ReportResult report) {
          echo_params_.push_back(params);
          report(false, params);
        },
        false));
    ASSERT_TRUE(control_->RegisterNativeFunction(
        u"Success",
        [](const std::string&, dor_eved::ReportResult report) { report(false, R"({ "message": "Success." })"); },
        false));
    ASSERT_TRUE(control_->RegisterNativeFunction(
        u"Hold",
        [this](const std::string&, dor_eved::ReportResult report) {
          held_ = report;
          all_held_.push_back(std::move(report));
          waiter_.Poke();
        },
        false));
  }

  // Calls the page function |name| of |frame| and waits for its answer.
  std::optional<std::string> AskPage(const std::u16string& name, CefRefPtr<CefFrame> frame = nullptr) {
    std::optional<std::string> answer;
    if (!control_->CallPageFunction(name, "{}", [&](const std::string& result) {
          answer = result;
          waiter_.Poke();
        }, frame))
      return std::nullopt;
    waiter_.RunUntil([&] { return answer.has_value(); });
    return answer;
  }

  CefRefPtr<CefFrame> ChildFrame() {
    CefRefPtr<CefBrowser> browser = control_->GetBrowser();
    for (int64_t id : browser->GetFrameIdentifiers()) {
      CefRefPtr<CefFrame> frame = browser->GetFrame(id);
      if (frame && !frame->IsMain())
        return frame;
    }
    return nullptr;
  }

  RecordingControl* recording_ = nullptr;
  std::vector<std::string> echo_params_;
  dor_eved::ReportResult held_;
  std::vector<dor_eved::ReportResult> all_held_;
};

TEST_F(BridgeEngineTest, PageCallsNativeFunctionsInEveryForm) {
  server_.AddPage("/calls", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.call('Echo', function(err, res) { report('callbackOnly', [err, res]); });
    DedEreZudAzozudid.call('Echo', {a: 1}, function(err, res) { report('object', [err, res]); });
    DedEreZudAzozudid.call('Echo', 'hi', function(err, res) { report('string', [err, res]); });
    DedEreZudAzozudid.call('Success', {}, function(err, res) { report('success', [err, res]); });
    DedEreZudAzozudid.call('Nope', {}, function(err, res) { report('missing', [err, res]); });
    report('returns', String(DedEreZudAzozudid.call('Echo', 1, function() {})));
    attempt('noCallback', () => DedEreZudAzozudid.call('Echo', {a: 1}));
    attempt('twoStrings', () => DedEreZudAzozudid.call('Echo', 'x'));
    attempt('nameNotString', () => DedEreZudAzozudid.call(5, function() {}));
    attempt('registerNotFunction', () => DedEreZudAzozudid.register('f', 5));
    attempt('registerFirst', () => DedEreZudAzozudid.register('f', function() {}));
    attempt('registerTwice', () => DedEreZudAzozudid.register('f', function() {}));
    report('done', 0);
  </script>)");
  Load("/calls");
  ASSERT_TRUE(WaitForReport("done"));
  ASSERT_TRUE(WaitForReport("missing"));
  ASSERT_TRUE(WaitForReport("success"));

  struct Case {
    const char* tag;
    const char* value;
  } const kCases[] = {
      {"callbackOnly", R"([false,{}])"},
      {"object", R"([false,{"a":1}])"},
      {"string", R"([false,"hi"])"},
      {"success", R"([false,{"message":"Success."}])"},
      {"missing", R"([true,{"message":"Function does not exist."}])"},
      {"returns", R"("undefined")"},
      {"noCallback", R"("Invalid arguments.")"},
      {"twoStrings", R"("Invalid arguments.")"},
      {"nameNotString", R"("Invalid arguments.")"},
      {"registerNotFunction", R"("Invalid arguments.")"},
      {"registerFirst", R"("no exception")"},
      {"registerTwice", R"("Failed to register function.")"},
  };
  for (const Case& c : kCases) {
    const auto* r = FindReport(c.tag);
    ASSERT_NE(r, nullptr) << c.tag;
    EXPECT_EQ(r->json, std::string(R"({"tag":")") + c.tag + R"(","value":)" + c.value + "}") << c.tag;
  }
  // What the native side received: "{}" for a bare callback, the JSON text
  // of a string with its quotes.
  ASSERT_GE(echo_params_.size(), 3u);
  EXPECT_EQ(echo_params_[0], "{}");
  EXPECT_EQ(echo_params_[1], R"({"a":1})");
  EXPECT_EQ(echo_params_[2], R"("hi")");
}

// Answers are parsed with the page's global JSON.parse as it is when each
// answer arrives, called without a receiver; a missing or throwing one gives
// the callback null.
TEST_F(BridgeEngineTest, AnswersAreParsedWithThePagesJsonParseOfTheMoment) {
  server_.AddPage("/parse", std::string(kReportScript) + R"(<script>
    const steps = [
      ['own', () => {}],
      ['replaced', () => { JSON.parse = function(t) { 'use strict'; return {text: t, noReceiver: this === undefined}; }; }],
      ['notFunction', () => { JSON.parse = 5; }],
      ['throws', () => { JSON.parse = () => { throw new Error('no'); }; }],
      ['newJsonObject', () => { JSON = {parse: (t) => 'new ' + t, stringify: JSON.stringify}; }],
    ];
    function next(i) {
      if (i === steps.length) { report('done', 0); return; }
      steps[i][1]();
      DedEreZudAzozudid.call('Success', function(err, res) { report(steps[i][0], [err, res]); next(i + 1); });
    }
    next(0);
  </script>)");
  Load("/parse");
  ASSERT_TRUE(WaitForReport("done"));

  struct Case {
    const char* tag;
    const char* value;
  } const kCases[] = {
      {"own", R"([false,{"message":"Success."}])"},
      {"replaced", R"([false,{"text":"{ \"message\": \"Success.\" }","noReceiver":true}])"},
      {"notFunction", R"([false,null])"},
      {"throws", R"([false,null])"},
      {"newJsonObject", R"([false,"new { \"message\": \"Success.\" }"])"},
  };
  for (const Case& c : kCases) {
    const auto* r = FindReport(c.tag);
    ASSERT_NE(r, nullptr) << c.tag;
    EXPECT_EQ(r->json, std::string(R"({"tag":")") + c.tag + R"(","value":)" + c.value + "}") << c.tag;
  }
}

TEST_F(BridgeEngineTest, PageCallIdentifiersCountAcrossFrames) {
  server_.AddPage("/child", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.call('Echo', 'c1', function() {
      DedEreZudAzozudid.call('Echo', 'c2', function() { report('childDone', 0); });
    });
  </script>)");
  server_.AddPage("/ids", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.call('Echo', 'm1', function() {
      DedEreZudAzozudid.call('Echo', 'm2', function() {
        const frame = document.createElement('iframe');
        frame.src = '/child';
        document.body.appendChild(frame);
      });
    });
  </script><body></body>)");
  Load("/ids");
  ASSERT_TRUE(WaitForReport("childDone"));
  // The browser's first page opens a render process of its own: its calls,
  // main frame and child frame alike, are numbered 0, 1, 2, ... (the report
  // call last).
  std::vector<int64_t> expected(5);
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<int64_t>(i);
  EXPECT_EQ(recording_->page_call_ids, expected);
  EXPECT_EQ(echo_params_, (std::vector<std::string>{R"("m1")", R"("m2")", R"("c1")", R"("c2")"}));
}

TEST_F(BridgeEngineTest, NativeCodeCallsPageFunctionsInMainAndChildFrame) {
  const char* kFunctions = R"(<script>
    const where = window === window.top ? 'main' : 'child';
    DedEreZudAzozudid.register('answer', function(arg) { return {from: where, got: arg}; });
    DedEreZudAzozudid.register('array', function() { return [5]; });
    DedEreZudAzozudid.register('five', function() { return 5; });
    DedEreZudAzozudid.register('text', function() { return 'x'; });
    report(where + 'Ready', 0);
  </script>)";
  server_.AddPage("/frame", std::string(kReportScript) + kFunctions);
  server_.AddPage("/page", std::string(kReportScript) + kFunctions + "<body><iframe src='/frame'></iframe></body>");
  Load("/page");
  ASSERT_TRUE(WaitForReport("mainReady"));
  ASSERT_TRUE(WaitForReport("childReady"));

  CefRefPtr<CefBrowser> browser = control_->GetBrowser();
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> child;
  for (int64_t id : browser->GetFrameIdentifiers()) {
    CefRefPtr<CefFrame> frame = browser->GetFrame(id);
    if (frame && !frame->IsMain())
      child = frame;
  }
  ASSERT_TRUE(child) << "the browser process knows the child frame";

  std::vector<std::string> answers;
  auto record = [&](const std::string& tag) {
    return [&, tag](const std::string& result) {
      answers.push_back(tag + "=" + result);
      waiter_.Poke();
    };
  };
  // Non-object answers send nothing; the later object answers prove that
  // their replies would have arrived by then (messages keep their order).
  ASSERT_TRUE(control_->CallPageFunction(u"five", "{}", record("five")));
  ASSERT_TRUE(control_->CallPageFunction(u"text", "{}", record("text"), child));
  ASSERT_TRUE(control_->CallPageFunction(u"answer", R"({"x":1})", record("main")));
  ASSERT_TRUE(control_->CallPageFunction(u"answer", "{}", record("child"), child));
  ASSERT_TRUE(control_->CallPageFunction(u"array", "{}", record("array"), child));
  ASSERT_TRUE(waiter_.RunUntil([&] { return answers.size() >= 3; }));
  EXPECT_EQ(answers, (std::vector<std::string>{R"(main={"from":"main","got":{"x":1}})",
                                               R"(child={"from":"child","got":{}})", "array=[5]"}));
}

TEST_F(BridgeEngineTest, ReloadDropsWaitingCallbacksAndPageFunctions) {
  server_.AddPage("/reload", std::string(kReportScript) + R"(<script>
    attempt('registered', () => DedEreZudAzozudid.register('answer', function() { return {page: 'new'}; }));
    if (!sessionStorage.getItem('loaded')) {
      sessionStorage.setItem('loaded', '1');
      DedEreZudAzozudid.call('Hold', {}, function() { report('staleCallback', 0); });
    }
  </script>)");
  Load("/reload");
  ASSERT_TRUE(waiter_.RunUntil([&] { return static_cast<bool>(held_); }));
  ASSERT_TRUE(WaitForReport("registered"));
  reports_.clear();

  const size_t loads = load_ends_.size();
  control_->Reload();
  ASSERT_TRUE(waiter_.RunUntil([&] { return load_ends_.size() > loads && HasReport("registered"); }));
  // The new document registers again under the same frame: the old
  // function went with its context.
  EXPECT_EQ(FindReport("registered")->json, R"({"tag":"registered","value":"no exception"})");

  // The answer to the old page's call finds no callback; a page function
  // call afterwards shows that it has been delivered and ignored.
  held_(false, "{}");
  std::optional<std::string> answer;
  ASSERT_TRUE(control_->CallPageFunction(u"answer", "{}", [&](const std::string& r) {
    answer = r;
    waiter_.Poke();
  }));
  ASSERT_TRUE(waiter_.RunUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, R"({"page":"new"})");
  EXPECT_FALSE(HasReport("staleCallback"));
}

// A removed iframe takes its page functions and waiting callbacks with it:
// native code can no longer call into the detached document, and a late
// answer runs nothing there.
TEST_F(BridgeEngineTest, RemovedFrameKeepsNoFunctionsOrCallbacks) {
  server_.AddPage("/removable", std::string(kReportScript) + R"(<script>
    const box = parent.box;
    DedEreZudAzozudid.register('mark', function() { box.marked = true; return {}; });
    DedEreZudAzozudid.call('Hold', {}, function() { box.answered = true; });
    report('childReady', 0);
  </script>)");
  server_.AddPage("/holder", std::string(kReportScript) + R"(<script>
    var box = {};
    DedEreZudAzozudid.register('remove', function() { document.querySelector('iframe').remove(); return {}; });
    DedEreZudAzozudid.register('box', function() { return box; });
  </script><body><iframe src='/removable'></iframe></body>)");
  Load("/holder");
  ASSERT_TRUE(WaitForReport("childReady"));
  ASSERT_TRUE(waiter_.RunUntil([&] { return static_cast<bool>(held_); }));
  CefRefPtr<CefFrame> child = ChildFrame();
  ASSERT_TRUE(child);

  ASSERT_EQ(AskPage(u"remove"), "{}");
  ASSERT_TRUE(waiter_.PollUntil([&] { return !child->IsValid(); }));
  EXPECT_FALSE(control_->CallPageFunction(u"mark", "{}", [](const std::string&) {}, child));
  held_(false, "{}");
  EXPECT_EQ(AskPage(u"box"), "{}") << "nothing ran in the removed frame";
}

// Every native call into the page hears back, so that nothing waits for
// good: only an object reaches the callback; the rest drop theirs unrun.
TEST_F(BridgeEngineTest, EveryCallIntoThePageEndsItsWaitingCallback) {
  server_.AddPage("/child", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.register('inChild', function() { return {child: 1}; });
    report('childReady', 0);
  </script>)");
  server_.AddPage("/calls", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.register('object', function() { return {a: 1}; });
    DedEreZudAzozudid.register('undefined', function() {});
    DedEreZudAzozudid.register('throws', function() { throw new Error('no'); });
    DedEreZudAzozudid.register('removeChild', function() { document.querySelector('iframe').remove(); });
  </script><body><iframe src='/child'></iframe></body>)");
  Load("/calls");
  ASSERT_TRUE(WaitForReport("childReady"));
  CefRefPtr<CefFrame> child = ChildFrame();
  ASSERT_TRUE(child);

  std::vector<std::string> answers;
  auto record = [&](const std::string& tag) {
    return [&, tag](const std::string& result) { answers.push_back(tag + "=" + result); };
  };
  const struct {
    const char16_t* name;
    bool in_child;
  } kCalls[] = {
      {u"object", false}, {u"undefined", false}, {u"throws", false}, {u"missing", false},
      // Sent together: by the time the child's call arrives, its frame is gone.
      {u"removeChild", false}, {u"inChild", true},
  };
  for (const auto& call : kCalls)
    ASSERT_TRUE(control_->CallPageFunction(call.name, "{}", record(CefString(call.name).ToString()),
                                           call.in_child ? child : nullptr));
  EXPECT_EQ(control_->script_bridge()->waiting_native_callbacks(), std::size(kCalls));
  ASSERT_TRUE(waiter_.PollUntil([&] { return control_->script_bridge()->waiting_native_callbacks() == 0; }));
  ASSERT_TRUE(waiter_.PollUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<std::string>{R"(object={"a":1})"});
}

// The reporter and CallPageFunction may be used from any thread; the engine
// is reached on the UI thread.
TEST_F(BridgeEngineTest, AnswersAndCallsComeFromOtherThreads) {
  server_.AddPage("/threads", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.register('answer', function(arg) { return {got: arg}; });
    DedEreZudAzozudid.call('Hold', {}, function(err, res) { report('answered', res); });
  </script>)");
  Load("/threads");
  ASSERT_TRUE(waiter_.RunUntil([&] { return static_cast<bool>(held_); }));
  std::optional<std::string> answer;
  bool posted = false;
  std::thread other([&] {
    held_(false, R"({"from":"thread"})");
    posted = control_->CallPageFunction(u"answer", R"({"x":1})", [&](const std::string& result) {
      answer = result;
      waiter_.Poke();
    });
  });
  other.join();
  EXPECT_TRUE(posted);
  ASSERT_TRUE(WaitForReport("answered"));
  EXPECT_EQ(FindReport("answered")->json, R"({"tag":"answered","value":{"from":"thread"}})");
  ASSERT_TRUE(waiter_.RunUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, R"({"got":{"x":1}})");
}

// A bridge message is at most 16 MiB: a larger call throws in the page and
// sends nothing, a larger answer of a page function is not sent. (The exact
// limit is in BridgeProtocolTest; moving 16 MiB through both processes is
// slow on a busy machine.)
TEST_F(BridgeEngineTest, MessagesAboveTheLimitAreNotSent) {
  server_.AddPage("/sizes", std::string(kReportScript) + R"(<script>
    const limit = 16 * 1024 * 1024;
    function failure(f) { try { f(); return 'no exception'; } catch (e) { return e.message; } }
    DedEreZudAzozudid.register('oversized', function() {
      return {
        ascii: failure(() => DedEreZudAzozudid.call('Nope', 'y'.repeat(limit), function() {})),
        wide: failure(() => DedEreZudAzozudid.call('Nope', '\u4e8c'.repeat(limit / 3), function() {})),
      };
    });
    DedEreZudAzozudid.register('big', function() { return {text: 'z'.repeat(limit)}; });
    DedEreZudAzozudid.register('small', function() { return {text: 'z'}; });
  </script>)");
  Load("/sizes");
  std::optional<std::string> failures;
  ASSERT_TRUE(control_->CallPageFunction(u"oversized", "{}", [&](const std::string& result) {
    failures = result;
    waiter_.Poke();
  }));
  ASSERT_TRUE(waiter_.RunUntil([&] { return failures.has_value(); }, std::chrono::minutes(2)));
  EXPECT_EQ(*failures, R"({"ascii":"Invalid arguments.","wide":"Invalid arguments."})");
  EXPECT_EQ(std::count(recording_->names.begin(), recording_->names.end(), "Nope"), 0);

  std::vector<std::string> answers;
  for (const char16_t* name : {u"big", u"small"}) {
    ASSERT_TRUE(control_->CallPageFunction(name, "{}", [&, name](const std::string& result) {
      answers.push_back(CefString(name).ToString() + ":" + std::to_string(result.size()));
      waiter_.Poke();
    }));
  }
  ASSERT_TRUE(waiter_.RunUntil([&] { return !answers.empty(); }, std::chrono::minutes(2)));
  EXPECT_EQ(answers, std::vector<std::string>{"small:12"});
}

// A native function that answers after the page's web process was replaced
// (crash and reload) reaches no callback of the new process, although the
// new page's call carries the same page call identifier.
TEST_F(BridgeEngineTest, LateAnswerAfterARestartReachesNoNewCallback) {
  server_.AddPage("/restart", std::string(kReportScript) + R"(<script>
    DedEreZudAzozudid.call('Hold', {}, function(err, res) { report('answered', res); });
  </script>)");
  Load("/restart");
  ASSERT_TRUE(waiter_.RunUntil([&] { return all_held_.size() == 1; }));
  const int64_t old_id = recording_->page_call_ids.back();

  auto* view = WEBKIT_WEB_VIEW(control_->GetBrowserWindow());
  webkit_web_view_terminate_web_process(view);
  control_->Reload();
  ASSERT_TRUE(waiter_.RunUntil([&] { return all_held_.size() == 2; }));
  ASSERT_EQ(recording_->page_call_ids.back(), old_id) << "each web process counts from the start";

  all_held_[0](false, R"({"from":"old"})");
  all_held_[1](false, R"({"from":"new"})");
  ASSERT_TRUE(WaitForReport("answered"));
  EXPECT_EQ(FindReport("answered")->json, R"({"tag":"answered","value":{"from":"new"}})");
}

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new testing_support::EngineEnvironment());

}  // namespace
