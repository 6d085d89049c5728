/*
 * Stands in for a browser, its host and its main frame, so that code driving a browser can be
 * tested without an engine. Calls on the browser or host land in one object, which counts reloads
 * and forced closes and lists visibility changes. Page traffic goes to the single frame that
 * object creates and hands out for any frame id, so a test reads addresses and messages from that
 * frame afterwards. Most other operations do nothing or return a fixed answer, and nothing is ever
 * answered back or loaded.
 */
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "engine/CefBrowser.h"
#include "engine/CefClient.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefV8.h"

namespace testing_support {

// A frame that records what is asked of it.
class FakeFrame : public CefFrame {
 public:
  bool IsValid() override { return true; }
  bool IsMain() override { return true; }
  int64_t GetIdentifier() override { return 1; }
  CefString GetURL() override { return url; }
  CefString GetName() override { return {}; }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  void LoadURL(const CefString& u) override { loads.push_back(u.ToString()); }
  void SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage> message) override {
    sent.push_back(message);
    // Kept in step with sent: entry i is the thread that delivered message i, which lets a test
    // check where a send took place.
    sent_on.push_back(std::this_thread::get_id());
  }
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }

  CefString url;
  std::vector<std::string> loads;
  std::vector<CefRefPtr<CefProcessMessage>> sent;
  std::vector<std::thread::id> sent_on;
  IMPLEMENT_REFCOUNTING(FakeFrame);
};

// A browser and its host in one object, recording host calls.
class FakeBrowser : public CefBrowser, public CefBrowserHost {
 public:
  explicit FakeBrowser(int id) : frame(new FakeFrame()), id_(id) {}

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  int GetIdentifier() override { return id_; }
  // Compares identifiers rather than pointers, so two fakes built with the same id count as the
  // same browser; a null reference is never the same.
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame; }
  CefRefPtr<CefFrame> GetFrame(int64_t) override { return frame; }
  std::vector<int64_t> GetFrameIdentifiers() override { return {1}; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override { ++reloads; }
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  // A bool adds 0 or 1, so unforced closes leave the count unchanged and are not recorded
  // elsewhere.
  void CloseBrowser(bool force) override { closed_forced += force; }
  CefWindowHandle GetWindowHandle() override { return nullptr; }
  CefRefPtr<CefClient> GetClient() override { return nullptr; }
  void SetBounds(int, int, int, int) override {}
  void WasHidden(bool hidden) override { hidden_calls.push_back(hidden); }
  void WasResized() override {}
  void SetFocus(bool) override {}
  void SetAudioMuted(bool) override {}
  bool IsAudioMuted() override { return false; }
  void SetZoomFactor(double) override {}
  double GetZoomFactor() override { return 1.0; }
  void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }

  int reloads = 0;
  int closed_forced = 0;
  std::vector<bool> hidden_calls;
  CefRefPtr<FakeFrame> frame;

 private:
  int id_;
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

}  // namespace testing_support
