/*
 * Turns page calls of the native functions "call" and "register" into calls on the shared render
 * bridge. Execute checks the argument count and picks the method by name; Call and Register then
 * check the argument types and pass the values on. When either refuses, the page gets false and an
 * exception text; a native result comes later, through the callback handed to the bridge.
 */
#include "bridge/CefJSHandler.h"

#include <string>

#include "bridge/BridgeProtocol.h"
#include "bridge/CefJSBridge.h"

namespace dor_eved {

namespace {

// "Failed to call function %s." with the function name in place of %s.
CefString FailedToCall(const CefString& name) {
  std::string text(bridge::kFailedToCallFormat);
  // The format has to contain "%s": without it find yields npos and replace throws.
  text.replace(text.find("%s"), 2, name.ToString());
  return CefString(text);
}

}  // namespace

bool CefJSHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                           CefRefPtr<CefV8Value>&, CefString& exception) {
  // Call and Register read arguments 0 and 1 without a check of their own and rely on this one.
  if (arguments.size() < 2) {
    exception = CefString(bridge::kInvalidArguments);
    return false;
  }
  const std::u16string native = name.ToString16();
  if (native == u"call")
    return Call(arguments, exception);
  if (native == u"register")
    return Register(arguments, exception);
  return false;
}

bool CefJSHandler::Call(const CefV8ValueList& arguments, CefString& exception) {
  const CefRefPtr<CefV8Value>& first = arguments[0];
  CefString function_name = first->IsString() ? first->GetStringValue() : CefString();
  CefString params = CefString(bridge::kEmptyParameters);
  CefRefPtr<CefV8Value> callback;
  // Two forms pass: (name, function), which sends the default parameters, and (name, text,
  // function).
  if (first->IsString() && arguments[1]->IsFunction()) {
    callback = arguments[1];
  } else if (first->IsString() && arguments[1]->IsString() && arguments.size() > 2 && arguments[2]->IsFunction()) {
    params = arguments[1]->GetStringValue();
    callback = arguments[2];
  } else {
    exception = CefString(bridge::kInvalidArguments);
    return false;
  }
  // Checked before anything is copied into a message.
  if (!bridge::FitsInMessage(function_name.ToString16(), params.ToString16())) {
    exception = CefString(bridge::kInvalidArguments);
    return false;
  }
  // Until AttachBridge has run there is no bridge, and the page sees the same text as for a
  // refused call.
  if (!bridge_ || !bridge_->CallNativeFunction(function_name, params, callback)) {
    exception = FailedToCall(function_name);
    return false;
  }
  return true;
}

bool CefJSHandler::Register(const CefV8ValueList& arguments, CefString& exception) {
  if (!arguments[0]->IsString() || !arguments[1]->IsFunction()) {
    exception = CefString(bridge::kInvalidArguments);
    return false;
  }
  if (!bridge_ || !bridge_->RegisterPageFunction(arguments[0]->GetStringValue(), arguments[1])) {
    exception = CefString(bridge::kFailedToRegister);
    return false;
  }
  return true;
}

}  // namespace dor_eved
