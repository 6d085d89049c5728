/*
 * Carries values and calls between CEF's V8 interface and JavaScriptCore. ScriptValue reads,
 * changes and calls a JSCValue; the CefV8Value factories make new ones in the context
 * CurrentJSContext names, or return null without one; functions made by NewNativeFunction lead
 * script calls through CallNative to a CefV8Handler. Wrap and Unwrap are the crossing points
 * between the two kinds of value. A script exception stays pending on its context until
 * TakeException copies its text and clears it.
 */
#include <cmath>
#include <climits>
#include <string>

#include "engine/render/ScriptValue.h"

namespace engine {
namespace {

// The heap record behind one script function. It lives as long as JavaScriptCore keeps the
// function and is released through FreeNative.
struct NativeFunction {
  CefString name;
  CefRefPtr<CefV8Handler> handler;
};

// The trampoline from script into a CefV8Handler. Runs on the render thread
// while the calling script waits.
JSCValue* CallNative(GPtrArray* arguments, gpointer data) {
  auto* native = static_cast<NativeFunction*>(data);
  JSCContext* context = jsc_context_get_current();
  CefV8ValueList list;
  for (guint i = 0; arguments && i < arguments->len; ++i)
    list.push_back(ScriptValue::Wrap(static_cast<JSCValue*>(g_ptr_array_index(arguments, i))));
  // The callback receives no "this" from JavaScriptCore, so the handler gets undefined as its
  // object whatever the script called it on.
  CefRefPtr<CefV8Value> object = ScriptValue::Wrap(GObjectPtr<JSCValue>::Adopt(jsc_value_new_undefined(context)).get());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  // Exception text counts only when the handler returns false. False without text, and true
  // without a usable retval, both give the script undefined.
  bool handled = native->handler->Execute(native->name, object, list, retval, exception);
  if (!handled && !exception.empty()) {
    // Thrown in the page as an Error with the handler's text.
    jsc_context_throw(context, exception.ToString().c_str());
  } else if (handled) {
    // JavaScriptCore takes over the returned reference while retval drops its own at the end of
    // this function, hence the extra one.
    if (JSCValue* result = ScriptValue::Unwrap(retval)) return JSC_VALUE(g_object_ref(result));
  }
  return jsc_value_new_undefined(context);
}

void FreeNative(gpointer data) {
  delete static_cast<NativeFunction*>(data);
}

// Returns a temporary: its c_str() lasts only to the end of the calling expression, so use it
// inside the call and do not store it.
std::string Key(const CefString& key) {
  return key.ToString();
}

}  // namespace

// The caller owns the returned reference. The record keeps its own name because the handler is
// given it at every call, and JSC_TYPE_VALUE declares that CallNative returns a JSCValue.
JSCValue* NewNativeFunction(JSCContext* context, const CefString& name, CefRefPtr<CefV8Handler> handler) {
  auto* native = new NativeFunction{name, handler};
  return jsc_value_new_function_variadic(context, name.ToString().c_str(), G_CALLBACK(&CallNative), native,
                                         &FreeNative, JSC_TYPE_VALUE);
}

// Evaluates a factory function, then calls it with the global object to get the parser closure.
// The caller owns the result, which is null if no function came out.
JSCValue* NewJsonParser(JSCContext* context) {
  // The global object is bound in rather than named, so that nothing the page
  // declares can stand in for it; "JSON" and "parse" are read at each call.
  static constexpr char kFactory[] =
      "(global) => (text) => {"
      " const json = global.JSON;"
      " if (json === null || (typeof json !== 'object' && typeof json !== 'function')) return null;"
      " const parse = json.parse;"
      " return typeof parse === 'function' ? parse(text) : null; }";
  // The length leaves out the array's terminating NUL.
  auto factory = GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context, kFactory, sizeof kFactory - 1));
  auto global = GObjectPtr<JSCValue>::Adopt(jsc_context_get_global_object(context));
  JSCValue* parser = jsc_value_function_call(factory.get(), JSC_TYPE_VALUE, global.get(), G_TYPE_NONE);
  // Nothing may stay pending, or the next TakeException on this context would report a failure
  // that is not its own.
  TakeException(context, nullptr);
  if (parser && !jsc_value_is_function(parser)) {
    g_object_unref(parser);
    return nullptr;
  }
  return parser;
}

// Returns whether an exception was pending. A null message discards the text; when nothing was
// pending, the message is left as it was.
bool TakeException(JSCContext* context, CefString* message) {
  JSCException* exception = context ? jsc_context_get_exception(context) : nullptr;
  if (!exception) return false;
  const char* text = jsc_exception_get_message(exception);
  // The text belongs to the exception, so it is copied before the context lets go of it.
  if (message) *message = std::string(text ? text : "");
  jsc_context_clear_exception(context);
  return true;
}

CefRefPtr<CefV8Value> ScriptValue::Wrap(JSCValue* value) {
  if (!value) return nullptr;
  return new ScriptValue(value);
}

// The pointer is borrowed from the wrapper and must not outlive it. Null means a null value or one
// that is not a ScriptValue.
JSCValue* ScriptValue::Unwrap(const CefRefPtr<CefV8Value>& value) {
  auto* script_value = dynamic_cast<ScriptValue*>(value.get());
  return script_value ? script_value->value() : nullptr;
}

bool ScriptValue::IsInt() {
  if (!jsc_value_is_number(value_.get())) return false;
  double number = jsc_value_to_double(value_.get());
  // Script has a single number type, so the value decides: 3.0 is an int, 3.5 is not, and
  // 2147483648 is not because it is one above INT_MAX. NaN and the infinities fail the first test.
  return std::isfinite(number) && std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX;
}

bool ScriptValue::IsSame(CefRefPtr<CefV8Value> that) {
  JSCValue* other = Unwrap(that);
  if (!other) return false;
  // Answers for a value compared with itself, even NaN, which strict equality would call
  // different.
  if (other == value_.get()) return true;
  // Same object or same primitive: strict equality in script.
  JSCContext* context = jsc_value_get_context(value_.get());
  // A length of -1 means the source is NUL-terminated.
  JSCValue* same = jsc_context_evaluate(context, "(a, b) => a === b", -1);
  JSCValue* result = jsc_value_function_call(same, JSC_TYPE_VALUE, value_.get(), JSC_TYPE_VALUE, other, G_TYPE_NONE);
  bool equal = result && jsc_value_to_boolean(result);
  if (result) g_object_unref(result);
  g_object_unref(same);
  return equal;
}

// No script coercion takes place: the number 1 or a non-empty string gives false here.
bool ScriptValue::GetBoolValue() {
  return jsc_value_is_boolean(value_.get()) && jsc_value_to_boolean(value_.get());
}

int ScriptValue::GetIntValue() {
  // Follows script's ToInt32: 3.7 gives 3, NaN gives 0, and 4294967297 wraps to 1. Call IsInt
  // first where that matters.
  return jsc_value_is_number(value_.get()) ? jsc_value_to_int32(value_.get()) : 0;
}

double ScriptValue::GetDoubleValue() {
  return jsc_value_is_number(value_.get()) ? jsc_value_to_double(value_.get()) : 0;
}

CefString ScriptValue::GetStringValue() {
  if (!jsc_value_is_string(value_.get())) return CefString();
  char* text = jsc_value_to_string(value_.get());
  CefString result(std::string(text ? text : ""));
  // JavaScriptCore allocates this string for the caller, so it is freed once copied.
  g_free(text);
  return result;
}

bool ScriptValue::HasValue(const CefString& key) {
  return jsc_value_is_object(value_.get()) && jsc_value_object_has_property(value_.get(), Key(key).c_str());
}

// A missing property comes back as a wrapped undefined; a null pointer means that this value is
// not an object.
CefRefPtr<CefV8Value> ScriptValue::GetValue(const CefString& key) {
  if (!jsc_value_is_object(value_.get())) return nullptr;
  auto member = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(value_.get(), Key(key).c_str()));
  return Wrap(member.get());
}

bool ScriptValue::SetValue(const CefString& key, CefRefPtr<CefV8Value> value) {
  JSCValue* member = Unwrap(value);
  if (!member || !jsc_value_is_object(value_.get())) return false;
  jsc_value_object_set_property(value_.get(), Key(key).c_str(), member);
  return true;
}

bool ScriptValue::DeleteValue(const CefString& key) {
  return jsc_value_is_object(value_.get()) && jsc_value_object_delete_property(value_.get(), Key(key).c_str());
}

int ScriptValue::GetArrayLength() {
  // An object that merely has a "length" property is not an array and reports 0.
  if (!jsc_value_is_array(value_.get())) return 0;
  auto length = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(value_.get(), "length"));
  return length ? jsc_value_to_int32(length.get()) : 0;
}

CefRefPtr<CefV8Value> ScriptValue::GetValue(int index) {
  // The API takes an unsigned index, so -1 would turn into 4294967295.
  if (!jsc_value_is_object(value_.get()) || index < 0) return nullptr;
  auto member = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property_at_index(value_.get(), index));
  return Wrap(member.get());
}

// Returns null both for a value that is not a function and for a call that threw; has_exception_
// tells them apart only after a call was really made, since the early return leaves it alone.
CefRefPtr<CefV8Value> ScriptValue::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) {
  if (!jsc_value_is_function(value_.get())) return nullptr;
  JSCContext* context = jsc_value_get_context(value_.get());
  std::vector<JSCValue*> values;
  values.reserve(arguments.size() + 1);
  GObjectPtr<JSCValue> undefined;  // made only for an argument of another engine
  JSCValue* receiver = Unwrap(object);
  // An undefined object counts as no receiver. With receiver o and arguments 1 and 2 the list is
  // o, 1, 2 for "call"; without one it is just 1, 2.
  bool with_receiver = receiver && !jsc_value_is_undefined(receiver);
  if (with_receiver) values.push_back(receiver);
  for (const auto& argument : arguments) {
    JSCValue* value = Unwrap(argument);
    // A placeholder keeps later arguments in position: a, null, c is passed as a, undefined, c.
    // One undefined serves the whole list.
    if (!value && !undefined) undefined = GObjectPtr<JSCValue>::Adopt(jsc_value_new_undefined(context));
    values.push_back(value ? value : undefined.get());
  }
  // A receiver goes through Function.prototype.call, the only way the GLib
  // API has to set "this".
  GObjectPtr<JSCValue> result = GObjectPtr<JSCValue>::Adopt(
      with_receiver ? jsc_value_object_invoke_methodv(value_.get(), "call", values.size(), values.data())
                    : jsc_value_function_callv(value_.get(), values.size(), values.data()));
  // TakeException writes exception_ only on a throw, so has_exception_ is what says whether the
  // latest call failed.
  has_exception_ = TakeException(context, &exception_);
  if (has_exception_) return nullptr;
  return Wrap(result.get());
}

CefRefPtr<CefV8Value> ScriptValue::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                              CefRefPtr<CefV8Value> object,
                                                              const CefV8ValueList& arguments) {
  // While the call runs, CurrentJSContext returns this context, so values that handlers create
  // land in it. Exit undoes this only if any Enter made during the call has been matched.
  if (context) context->Enter();
  CefRefPtr<CefV8Value> result = ExecuteFunction(object, arguments);
  if (context) context->Exit();
  return result;
}

// Resets only this wrapper's record; the context's own exception was already cleared by
// TakeException.
bool ScriptValue::ClearException() {
  has_exception_ = false;
  exception_.clear();
  return true;
}

}  // namespace engine

using engine::CurrentJSContext;
using engine::GObjectPtr;
using engine::ScriptValue;

namespace {

// Takes over the fresh reference that a jsc_value_new call returns, so callers must not release it
// themselves.
CefRefPtr<CefV8Value> Made(JSCValue* value) {
  auto owned = GObjectPtr<JSCValue>::Adopt(value);
  return ScriptValue::Wrap(owned.get());
}

}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_undefined(context)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_null(context)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_boolean(context, value)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int value) {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_number(context, value)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_number(context, value)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  JSCContext* context = CurrentJSContext();
  // Passed as a C string, so the text ends at its first NUL character.
  return context ? Made(jsc_value_new_string(context, value.ToString().c_str())) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject() {
  JSCContext* context = CurrentJSContext();
  return context ? Made(jsc_value_new_object(context, nullptr, nullptr)) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  JSCContext* context = CurrentJSContext();
  if (!context) return nullptr;
  CefRefPtr<CefV8Value> array = Made(jsc_value_new_array(context, G_TYPE_NONE));
  // Setting the length creates holes, not elements: 3 gives an array of length 3 with no entries.
  // Zero or a negative length leaves it empty.
  if (length > 0) array->SetValue("length", CreateInt(length));
  return array;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  JSCContext* context = CurrentJSContext();
  // CallNative uses the handler without a null test, so a function without one is refused here.
  if (!context || !handler) return nullptr;
  return Made(engine::NewNativeFunction(context, name, handler));
}
