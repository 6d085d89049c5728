#pragma once

#include <webkit2/webkit-web-extension.h>

#include "engine/CefFrame.h"
#include "engine/GObjectPtr.h"
#include "engine/MessageCodec.h"

namespace engine {

class PageBrowser;

// A WebKit frame of a page in the render process, with its current script
// context of the default world. Render thread only.
class PageFrame : public CefFrame {
 public:
  PageFrame(PageBrowser* browser, WebKitFrame* frame);

  // CefFrame methods:
  bool IsValid() override { return browser_ != nullptr; }
  bool IsMain() override { return is_main_; }
  int64_t GetIdentifier() override { return id_; }
  CefString GetURL() override;
  CefString GetName() override { return CefString(); }
  CefRefPtr<CefBrowser> GetBrowser() override;
  void LoadURL(const CefString& url) override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;
  CefRefPtr<CefV8Context> GetV8Context() override;

  JSCContext* context() const { return context_.get(); }
  void SetContext(JSCContext* context) {
    json_parser_.reset();
    context_ = GObjectPtr<JSCContext>::Retain(context);
  }
  // The current context's JSON parser (NewJsonParser), made on first use and
  // dropped with the context. Null without a context.
  JSCValue* JsonParser();
  FrameRef Ref();
  void Detach();

 private:
  PageBrowser* browser_;  // not owned; cleared by Detach
  GObjectPtr<WebKitFrame> frame_;
  int64_t id_;
  bool is_main_;
  GObjectPtr<JSCContext> context_;
  GObjectPtr<JSCValue> json_parser_;  // of context_; holds a reference to it

  IMPLEMENT_REFCOUNTING(PageFrame);
};

}  // namespace engine
