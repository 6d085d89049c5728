#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/LoopbackServer.h"
#include "browser/EngineTestSupport.h"

namespace testing_support {

// A test window holding one browser control over its whole client area,
// a loopback server for its pages, and "Report": a native function for all
// browsers through which pages hand their observations to the test.
class BrowserFixture : public ::testing::Test {
 protected:
  // Reports a page made: tag -> JSON text of the whole report, in order.
  struct Report {
    std::string tag;
    std::string json;
  };

  void SetUp() override { OpenWindow(std::make_unique<dor_eved::CefNativeControl>()); }

  void TearDown() override {
    CloseWindow();
    // The next test starts without browsers.
    waiter_.PollUntil([] { return dor_eved::CefManager::GetInstance()->browser_count() == 0; });
  }

  void OpenWindow(std::unique_ptr<dor_eved::CefNativeControl> control) {
    window_ = std::make_unique<TestWindow>();
    control_ = control.get();
    control_->SetAfterCreatedHandler([this](CefRefPtr<CefBrowser>) {
      created_ = true;
      waiter_.Poke();
    });
    control_->SetLoadEndHandler([this](int status) {
      load_ends_.push_back(status);
      waiter_.Poke();
    });
    window_->SetRoot(std::move(control));
    control_->SetHost(window_.get());
    control_->SetPos(ui::Rect{0, 0, 800, 600});
  }

  void CloseWindow() {
    window_.reset();
    control_ = nullptr;
  }

  // Waits for the browser, then registers "Report".
  void WaitForBrowser() {
    ASSERT_TRUE(waiter_.RunUntil([this] { return created_; }));
    ASSERT_TRUE(control_->RegisterNativeFunction(
        u"Report",
        [this](const std::string& params, dor_eved::ReportResult report) {
          reports_.push_back({TagOf(params), params});
          report(false, "{}");
          waiter_.Poke();
        },
        /*global=*/true));
  }

  // Loads |path| from the loopback server and waits for its load end.
  void Load(const std::string& path) {
    const size_t before = load_ends_.size();
    control_->LoadUrl(CefString(server_.Url(path)));
    ASSERT_TRUE(waiter_.RunUntil([this, before] { return load_ends_.size() > before; }));
  }

  bool HasReport(const std::string& tag) const { return FindReport(tag) != nullptr; }
  const Report* FindReport(const std::string& tag) const {
    for (const Report& r : reports_)
      if (r.tag == tag)
        return &r;
    return nullptr;
  }
  bool WaitForReport(const std::string& tag) {
    return waiter_.RunUntil([this, tag] { return HasReport(tag); });
  }

  // The "tag" member of a report made with report(tag, value) below.
  static std::string TagOf(const std::string& json) {
    const std::string key = "\"tag\":\"";
    size_t start = json.find(key);
    if (start == std::string::npos)
      return {};
    start += key.size();
    return json.substr(start, json.find('"', start) - start);
  }

  // Script every test page starts with.
  static constexpr const char* kReportScript =
      "<script>function report(tag, value) {"
      " DedEreZudAzozudid.call('Report', {tag: tag, value: value}, function() {}); }"
      "function attempt(tag, f) { try { f(); report(tag, 'no exception'); }"
      " catch (e) { report(tag, e.message); } }</script>";

  LoopbackServer server_;
  Waiter waiter_;
  std::unique_ptr<TestWindow> window_;
  dor_eved::CefNativeControl* control_ = nullptr;
  bool created_ = false;
  std::vector<int> load_ends_;
  std::vector<Report> reports_;
};

}  // namespace testing_support
