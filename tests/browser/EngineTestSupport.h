#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "browser/CefManager.h"
#include "browser/CefNativeControl.h"
#include "browser/HostWindow.h"
#include "engine/CefLifecycle.h"
#include "engine/CefTypes.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"
#include "platform/window/WindowMessages.h"
#include "skin/window/Window.h"

namespace testing_support {

// The engine runs once per test process: a UI loop registered as thread 0 on
// the GLib default context, the engine started through the engine manager
// with the test web-process module (built beside the test) as its runtime.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    loop_ = std::make_unique<base::MessageLoop>(base::MessageLoop::Kind::kUI);
    base::ThreadManager::RegisterThread(base::kThreadUI);
    char data_template[] = "/tmp/kestrune-engine-test-XXXXXX";
    data_folder_ = mkdtemp(data_template);
    CefSettings settings{};
    settings.size = sizeof(settings);
    settings.runtime_dir_path = KESTRUNE_TEST_RUNTIME_DIR;
    std::u16string folder(data_folder_.begin(), data_folder_.end());
    ASSERT_TRUE(dor_eved::CefManager::GetInstance()->Initialize(folder + u"/", settings));
    dor_eved::SetHostWindowResolver(&ResolveHost);
  }
  void TearDown() override {
    CefShutdown();
    base::ThreadManager::UnregisterThread();
    loop_.reset();
    std::filesystem::remove_all(data_folder_);
  }

  static platform::WindowHandle ResolveHost(ui::ControlHost* host);

 private:
  std::unique_ptr<base::MessageLoop> loop_;
  std::string data_folder_;
};

// A toolkit window (its data part) beside a plain native window of its own:
// enough to host a control without a layout document.
class TestWindow : public ui::Window {
 public:
  TestWindow() {
    platform::RegisterWindowClass(u"KestruneEngineTest", 0);
    platform::WindowCreateParams params;
    params.class_name = u"KestruneEngineTest";
    params.title = u"engine test";
    params.style = platform::WS_VISIBLE;
    params.rect = platform::Rect{0, 0, 800, 600};
    native_ = platform::NativeWindow::Create(&delegate_, params);
  }
  ~TestWindow() override {
    SetRoot(nullptr);
    DestroyNative();
  }
  platform::WindowHandle native() const { return native_; }
  // Destroys the native window now, leaving the toolkit side as it is.
  void DestroyNative() {
    if (native_)
      platform::DestroyWindow(std::exchange(native_, nullptr));
  }

 private:
  struct Delegate : platform::WindowDelegate {
    platform::LRESULT OnWindowMessage(platform::WindowHandle, platform::UINT, platform::WPARAM, platform::LPARAM,
                                      bool*) override {
      return 0;
    }
    void OnWindowPaint(platform::WindowHandle, cairo_t*, const platform::Rect&) override {}
    void OnFinalMessage(platform::WindowHandle) override {}
  };
  Delegate delegate_;
  platform::WindowHandle native_ = nullptr;
};

inline platform::WindowHandle EngineEnvironment::ResolveHost(ui::ControlHost* host) {
  auto* window = dynamic_cast<TestWindow*>(host);
  return window ? window->native() : nullptr;
}

// Runs the UI loop until |done| holds, checked whenever something calls
// Poke(); fails the test instead of hanging after |limit|.
class Waiter {
 public:
  bool RunUntil(std::function<bool()> done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (done())
      return true;
    done_ = std::move(done);
    bool timed_out = false;
    base::MessageLoop* loop = base::MessageLoop::Current();
    auto alive = std::make_shared<bool>(true);
    loop->PostDelayedTask([&timed_out, loop, weak = std::weak_ptr<bool>(alive)] {
      if (weak.expired())
        return;
      timed_out = true;
      loop->Quit();
    }, limit);
    loop->Run();
    alive.reset();
    done_ = nullptr;
    EXPECT_FALSE(timed_out) << "gave up waiting";
    return !timed_out;
  }
  // For conditions nothing announces (the engine manager's browser count
  // after a control is gone): checks every 10 ms, still under the guard.
  bool PollUntil(std::function<bool()> done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto alive = std::make_shared<bool>(true);
    std::function<void()> check;
    check = [this, weak = std::weak_ptr<bool>(alive), &check] {
      if (weak.expired())
        return;
      Poke();
      base::MessageLoop::Current()->PostDelayedTask(check, std::chrono::milliseconds(10));
    };
    base::MessageLoop::Current()->PostDelayedTask(check, std::chrono::milliseconds(10));
    return RunUntil(std::move(done), limit);
  }
  // Something the awaited condition depends on has happened.
  void Poke() {
    if (done_ && done_()) {
      done_ = nullptr;
      base::MessageLoop::Current()->Quit();
    }
  }

 private:
  std::function<bool()> done_;
};

}  // namespace testing_support
