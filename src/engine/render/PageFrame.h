#pragma once

#include <webkit2/webkit-web-extension.h>

#include <string>

#include "engine/CefFrame.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/webkit/MessageCodec.h"

namespace engine {

class PageBrowser;

// A WebKit frame of a page in the render process, with its current script
// context of the default world. The WebKit frame is watched, not kept: when
// WebKit destroys it (its iframe was removed, or its parent document went)
// the engine is told and releases the frame. Render thread only.
class PageFrame : public CefFrame {
 public:
  PageFrame(PageBrowser* browser, WebKitFrame* frame);
  ~PageFrame() override;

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
  // Forgets the browser, the WebKit frame and the script context.
  void Detach();

 private:
  static void OnFrameDestroyed(gpointer self, GObject* frame);
  void StopWatching();

  PageBrowser* browser_;  // not owned; cleared by Detach
  WebKitFrame* frame_;    // not owned; null once WebKit destroyed it or after Detach
  std::string url_;       // the last address seen, for a frame that is gone
  int64_t id_;
  bool is_main_;
  GObjectPtr<JSCContext> context_;
  GObjectPtr<JSCValue> json_parser_;  // of context_; holds a reference to it

  IMPLEMENT_REFCOUNTING(PageFrame);
};

}  // namespace engine
