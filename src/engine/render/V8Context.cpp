/*
 * Puts CEF's V8 context calls on top of JavaScriptCore. Enter and Exit maintain a stack of
 * contexts, and CurrentJSContext reads its top before asking JavaScriptCore which context is
 * running a callback. Frame, browser and validity are looked up in the render engine by the raw
 * context pointer at each call, so nothing about the frame is cached here.
 */
#include <vector>

#include "engine/CefBrowser.h"
#include "engine/render/RenderEngine.h"
#include "engine/render/ScriptContext.h"
#include "engine/render/ScriptValue.h"

namespace engine {
namespace {

// Contexts entered and not yet exited, innermost last. Render thread only.
std::vector<GObjectPtr<JSCContext>>& EnteredContexts() {
  static std::vector<GObjectPtr<JSCContext>> entered;
  return entered;
}

}  // namespace

// An entered context wins over the one running a callback. The pointer is borrowed, and null when
// nothing is entered and no callback runs.
JSCContext* CurrentJSContext() {
  auto& entered = EnteredContexts();
  if (!entered.empty()) return entered.back().get();
  return jsc_context_get_current();
}

CefRefPtr<CefV8Context> ScriptContext::Wrap(JSCContext* context) {
  if (!context) return nullptr;
  return new ScriptContext(context);
}

bool ScriptContext::IsValid() {
  RenderEngine* engine = RenderEngine::Get();
  return engine && engine->FrameOfContext(context_.get());
}

CefRefPtr<CefBrowser> ScriptContext::GetBrowser() {
  RenderEngine* engine = RenderEngine::Get();
  PageFrame* frame = engine ? engine->FrameOfContext(context_.get()) : nullptr;
  return frame ? frame->GetBrowser() : nullptr;
}

CefRefPtr<CefFrame> ScriptContext::GetFrame() {
  RenderEngine* engine = RenderEngine::Get();
  return engine ? engine->FrameOfContext(context_.get()) : nullptr;
}

CefRefPtr<CefV8Value> ScriptContext::GetGlobal() {
  auto global = GObjectPtr<JSCValue>::Adopt(jsc_context_get_global_object(context_.get()));
  return ScriptValue::Wrap(global.get());
}

bool ScriptContext::Enter() {
  EnteredContexts().push_back(context_);
  return true;
}

bool ScriptContext::Exit() {
  auto& entered = EnteredContexts();
  // Only the innermost context can leave: after A then B enter, A's Exit returns false and changes
  // nothing until B has left.
  if (entered.empty() || entered.back().get() != context_.get()) return false;
  entered.pop_back();
  return true;
}

bool ScriptContext::IsSame(CefRefPtr<CefV8Context> that) {
  auto* other = dynamic_cast<ScriptContext*>(that.get());
  // Wrap makes a new wrapper each time, so identity is that of the JSCContext underneath.
  return other && other->context_.get() == context_.get();
}

bool ScriptContext::Eval(const CefString& code, CefRefPtr<CefV8Value>& retval, CefString& exception) {
  std::string text = code.ToString();
  auto result = GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context_.get(), text.c_str(), text.size()));
  // Tested before the result is used; on a throw retval keeps what the caller had in it.
  if (TakeException(context_.get(), &exception)) return false;
  retval = ScriptValue::Wrap(result.get());
  return true;
}

CefRefPtr<CefV8Value> ScriptContext::ParseJson(const CefString& text) {
  // The parser is made once per context and kept by the context's frame; a
  // context no frame owns (any more) gets one for this call only.
  RenderEngine* engine = RenderEngine::Get();
  PageFrame* frame = engine ? engine->FrameOfContext(context_.get()) : nullptr;
  JSCValue* parser = frame ? frame->JsonParser() : nullptr;
  GObjectPtr<JSCValue> own;
  if (!parser) {
    own = GObjectPtr<JSCValue>::Adopt(NewJsonParser(context_.get()));
    parser = own.get();
  }
  if (!parser) return nullptr;
  const std::string utf8 = text.ToString();
  auto result =
      GObjectPtr<JSCValue>::Adopt(jsc_value_function_call(parser, G_TYPE_STRING, utf8.c_str(), G_TYPE_NONE));
  // Malformed JSON throws in script. The exception is cleared here and becomes a null pointer,
  // whereas the text "null" gives a wrapped script null.
  if (TakeException(context_.get(), nullptr)) return nullptr;
  return ScriptValue::Wrap(result.get());
}

}  // namespace engine

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return engine::ScriptContext::Wrap(engine::CurrentJSContext());
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  // The reverse order of CurrentJSContext: the running callback's context comes first, the entered
  // stack second.
  JSCContext* running = jsc_context_get_current();
  return engine::ScriptContext::Wrap(running ? running : engine::CurrentJSContext());
}

bool CefV8Context::InContext() {
  return engine::CurrentJSContext() != nullptr;
}
