#pragma once

#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

class CefBrowser;
class CefFrame;
class CefV8Handler;
class CefV8Value;

using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;

// Script contexts and values, over JavaScriptCore. Render process only, on the
// render thread; in the browser process there is no script context (the
// lookups answer null, creations give null).

// A frame's script context (its global object) in the default world.
class CefV8Context : public virtual CefBaseRefCounted {
 public:
  // The context entered last (Enter) and not exited, else the context whose
  // script is running now (inside a native function), else null.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  // The context whose script called into native code, else the current one.
  static CefRefPtr<CefV8Context> GetEnteredContext();
  static bool InContext();

  // False once the frame's document has replaced this context.
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  // Makes this the current context for value creation until Exit. Enter and
  // Exit pair up like brackets.
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  // Runs |code| in the context; false with |exception| set when it threw.
  virtual bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
  // Parses |text| with the global object's own JSON.parse as it is at this
  // call (a page may have replaced it), called without a receiver. A script
  // null when there is no callable JSON.parse; null when it threw.
  virtual CefRefPtr<CefV8Value> ParseJson(const CefString& text) = 0;
};

// A script value. Creations use the current context.
class CefV8Value : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  static CefRefPtr<CefV8Value> CreateObject();
  static CefRefPtr<CefV8Value> CreateArray(int length);
  // A function that calls |handler|'s Execute with |name|.
  static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  // A number with an integral value in the 32-bit range.
  virtual bool IsInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsString() = 0;
  // Objects, arrays and functions.
  virtual bool IsObject() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

  virtual bool GetBoolValue() = 0;
  virtual int GetIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefString GetStringValue() = 0;

  // Object members. GetValue answers undefined for a missing key and null
  // for a non-object.
  virtual bool HasValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value) = 0;
  virtual bool DeleteValue(const CefString& key) = 0;
  virtual int GetArrayLength() = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;

  // Calls the function with |arguments|. |object| (the receiver) may be null.
  // Null when the call threw; the exception is then kept (HasException).
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
  virtual bool HasException() = 0;
  // The message of the last exception a call threw.
  virtual CefString GetException() = 0;
  virtual bool ClearException() = 0;
};

// Native functions of script. Render thread.
class CefV8Handler : public virtual CefBaseRefCounted {
 public:
  // |name| is the function's name, |object| the receiver (undefined when the
  // engine does not know it). Return true when handled, with |retval| as the
  // result (undefined when left null). Returning false with |exception| set
  // throws an Error with that message in the page; false without one returns
  // undefined.
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

// Registers script that runs in every script context of the default world
// (every frame's new document), before the page's own scripts. Each
// declaration "native function NAME(...);" in |javascript_code| binds NAME,
// in the scope where it stands, to |handler| (Execute receives NAME). Render
// process only (false elsewhere); call it from OnWebKitInitialized.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);
