/*
 * Presents a JavaScriptCore context through the CefV8Context interface. The constructor is
 * private, so instances come from Wrap, and each one holds its own reference to the JSCContext for
 * as long as it exists.
 */
#pragma once

#include <jsc/jsc.h>

#include "engine/CefV8.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {

// A frame's script context over a JSCContext. Render thread only.
class ScriptContext : public CefV8Context {
 public:
  static CefRefPtr<CefV8Context> Wrap(JSCContext* context);

  // CefV8Context methods:
  bool IsValid() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override;
  bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval, CefString& exception) override;
  CefRefPtr<CefV8Value> ParseJson(const CefString& text) override;

  // Borrowed: the pointer is good only while this object lives, so a caller that keeps it longer
  // needs its own reference.
  JSCContext* context() const { return context_.get(); }

 private:
  // Retain adds a reference instead of taking over the caller's.
  explicit ScriptContext(JSCContext* context) : context_(GObjectPtr<JSCContext>::Retain(context)) {}

  GObjectPtr<JSCContext> context_;

  IMPLEMENT_REFCOUNTING(ScriptContext);
};

}  // namespace engine
