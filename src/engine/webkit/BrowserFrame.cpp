/*
 * Carries out a frame's loads and messages through its browser. The main frame is loaded by the
 * browser itself, while other frames are reached by messages to the page. Both paths do nothing
 * once the browser is detached or has no view.
 */
#include "engine/webkit/BrowserFrame.h"

#include "engine/CefV8.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/webkit/WebViewBrowser.h"

namespace engine {

BrowserFrame::BrowserFrame(WebViewBrowser* browser, int64_t id, bool is_main)
    : browser_(browser), id_(id), is_main_(is_main) {}

bool BrowserFrame::IsValid() {
  return browser_ && browser_->view();
}

CefRefPtr<CefBrowser> BrowserFrame::GetBrowser() {
  return browser_;
}

void BrowserFrame::LoadURL(const CefString& url) {
  if (!IsValid()) return;
  if (is_main_) {
    browser_->LoadMainFrameURL(url);
    return;
  }
  // The view can only load the main frame, so the page's process is asked to load this one.
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kLoadUrl);
  message->GetArgumentList()->SetString(0, url);
  browser_->SendToPage(*this, *message);
}

void BrowserFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message || !IsValid()) return;
  browser_->SendToPage(*this, *message);
}

CefRefPtr<CefV8Context> BrowserFrame::GetV8Context() {
  // Script contexts live in the web process, so there is none to hand out here.
  return nullptr;
}

}  // namespace engine
