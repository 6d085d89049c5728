#pragma once

#include <string>

#include "engine/CefFrame.h"

namespace engine {

class WebViewBrowser;

// A frame as the browser process knows it from the render process's reports.
// Holds its browser weakly: once the browser is gone the frame is invalid and
// does nothing. UI thread.
class BrowserFrame : public CefFrame {
 public:
  BrowserFrame(WebViewBrowser* browser, int64_t id, bool is_main);

  // CefFrame methods:
  bool IsValid() override;
  bool IsMain() override { return is_main_; }
  int64_t GetIdentifier() override { return id_; }
  CefString GetURL() override { return url_; }
  CefString GetName() override { return CefString(); }
  CefRefPtr<CefBrowser> GetBrowser() override;
  void LoadURL(const CefString& url) override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;
  CefRefPtr<CefV8Context> GetV8Context() override;

  void SetIdentifier(int64_t id) { id_ = id; }
  void SetURL(const CefString& url) { url_ = url; }
  // The browser is closing: forget it.
  void Detach() { browser_ = nullptr; }

 private:
  WebViewBrowser* browser_;  // not owned; cleared by Detach
  int64_t id_;
  bool is_main_;
  CefString url_;

  IMPLEMENT_REFCOUNTING(BrowserFrame);
};

}  // namespace engine
