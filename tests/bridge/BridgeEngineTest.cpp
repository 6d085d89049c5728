// The script bridge end to end: pages in a real engine browser calling native
// functions and native code calling page functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserFixture.h"

namespace {

using testing_support::BrowserFixture;

// Records the page call identifiers the browser process receives.
class RecordingControl : public dor_eved::CefNativeControl {
 public:
  bool OnNativeFunctionCall(const CefString& name, const CefString& params, int32_t page_call_id,
                            CefRefPtr<CefBrowser> browser) override {
    page_call_ids.push_back(page_call_id);
    return CefNativeControl::OnNativeFunctionCall(name, params, page_call_id, browser);
  }
  std::vector<int32_t> page_call_ids;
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
          held_ = std::move(report);
          waiter_.Poke();
        },
        false));
  }

  RecordingControl* recording_ = nullptr;
  std::vector<std::string> echo_params_;
  dor_eved::ReportResult held_;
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
  std::vector<int32_t> expected(5);
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<int32_t>(i);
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

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new testing_support::EngineEnvironment());

}  // namespace
