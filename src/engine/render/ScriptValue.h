#pragma once

#include <jsc/jsc.h>

#include "engine/CefV8.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {

// The JavaScriptCore context new values are made in: the entered context,
// else the one running script now, else null. Defined by the render side
// (and as "none" in the browser process).
JSCContext* CurrentJSContext();

// A script value over a JSCValue. Render thread.
class ScriptValue : public CefV8Value {
 public:
  // Null for a null |value|. Takes its own reference.
  static CefRefPtr<CefV8Value> Wrap(JSCValue* value);
  // The JSCValue of a value made by this engine, else null.
  static JSCValue* Unwrap(const CefRefPtr<CefV8Value>& value);

  // CefV8Value methods:
  bool IsValid() override { return true; }
  bool IsUndefined() override { return jsc_value_is_undefined(value_.get()); }
  bool IsNull() override { return jsc_value_is_null(value_.get()); }
  bool IsBool() override { return jsc_value_is_boolean(value_.get()); }
  bool IsInt() override;
  bool IsDouble() override { return jsc_value_is_number(value_.get()); }
  bool IsString() override { return jsc_value_is_string(value_.get()); }
  bool IsObject() override { return jsc_value_is_object(value_.get()); }
  bool IsArray() override { return jsc_value_is_array(value_.get()); }
  bool IsFunction() override { return jsc_value_is_function(value_.get()); }
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int GetIntValue() override;
  double GetDoubleValue() override;
  CefString GetStringValue() override;
  bool HasValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value) override;
  bool DeleteValue(const CefString& key) override;
  int GetArrayLength() override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override;
  bool HasException() override { return has_exception_; }
  CefString GetException() override { return exception_; }
  bool ClearException() override;

  JSCValue* value() const { return value_.get(); }

 private:
  explicit ScriptValue(JSCValue* value) : value_(GObjectPtr<JSCValue>::Retain(value)) {}

  GObjectPtr<JSCValue> value_;
  bool has_exception_ = false;
  CefString exception_;

  IMPLEMENT_REFCOUNTING(ScriptValue);
};

// Makes a function of |context| that calls |handler|'s Execute with |name|.
JSCValue* NewNativeFunction(JSCContext* context, const CefString& name, CefRefPtr<CefV8Handler> handler);

// Makes a function of |context| that takes a text and parses it with the
// context's global JSON.parse, looked up at each call; script null when that
// is not callable.
JSCValue* NewJsonParser(JSCContext* context);

// Takes the pending exception of |context| (if any) as text and clears it.
bool TakeException(JSCContext* context, CefString* message);

}  // namespace engine
