#pragma once

#include <memory>

#include "engine/CefV8.h"

namespace dor_eved {

class CefJSBridge;

// Implements the bridge extension's native functions "call" and "register"
// for page scripts, on top of the render half of the bridge.
//
// Threading: render process main thread only.
class CefJSHandler : public CefV8Handler {
 public:
  CefJSHandler() = default;

  // Shares the render bridge with the application object.
  void AttachBridge(std::shared_ptr<CefJSBridge> bridge) { bridge_ = std::move(bridge); }

  // CefV8Handler methods:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  bool Call(const CefV8ValueList& arguments, CefString& exception);
  bool Register(const CefV8ValueList& arguments, CefString& exception);

  std::shared_ptr<CefJSBridge> bridge_;

  IMPLEMENT_REFCOUNTING(CefJSHandler);
};

}  // namespace dor_eved
