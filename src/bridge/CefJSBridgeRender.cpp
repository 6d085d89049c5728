// Render half of the script bridge. Everything here runs on the render
// process's main thread, so the tables need no lock.
#include "bridge/BridgeProtocol.h"
#include "bridge/CefJSBridge.h"
#include "engine/CefProcessMessage.h"

namespace dor_eved {

namespace {

void SendToBrowser(const CefRefPtr<CefBrowser>& browser, CefRefPtr<CefProcessMessage> message) {
  if (!browser)
    return;
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->SendProcessMessage(PID_BROWSER, message);
}

// The global JSON object's function |name|.
CefRefPtr<CefV8Value> JsonFunction(const CefRefPtr<CefV8Context>& context, const char16_t* name) {
  CefRefPtr<CefV8Value> json = context->GetGlobal()->GetValue(CefString(u"JSON"));
  if (!json || !json->IsObject())
    return nullptr;
  CefRefPtr<CefV8Value> function = json->GetValue(CefString(name));
  return function && function->IsFunction() ? function : nullptr;
}

// Parses |text| with the context's JSON.parse. An invalid text yields null
// rather than nothing, so that the page still hears back.
CefRefPtr<CefV8Value> ParseJson(const CefRefPtr<CefV8Context>& context, const CefString& text) {
  CefRefPtr<CefV8Value> parsed = context->ParseJson(text);
  return parsed ? parsed : CefV8Value::CreateNull();
}

}  // namespace

bool CefJSBridge::CallNativeFunction(const CefString& name, const CefString& params,
                                     CefRefPtr<CefV8Value> callback) {
  if (page_callbacks_.count(page_call_counter_))
    return false;
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context)
    return false;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(bridge::kCallCppFunction));
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  const bridge::IdArgs id = bridge::EncodeId(page_call_counter_);
  args->SetString(0, name);
  args->SetString(1, params);
  args->SetInt(2, id.low);
  args->SetInt(3, id.high);
  page_callbacks_[page_call_counter_] = PageCallback{context, callback};
  ++page_call_counter_;
  SendToBrowser(context->GetBrowser(), message);
  return true;
}

bool CefJSBridge::RegisterPageFunction(const CefString& name, CefRefPtr<CefV8Value> function) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
  if (!frame)
    return false;
  return page_functions_.try_emplace({name.ToString16(), frame->GetIdentifier()}, function).second;
}

bool CefJSBridge::ExecutePageCallback(int64_t page_call_id, bool error, const CefString& result) {
  auto it = page_callbacks_.find(page_call_id);
  if (it == page_callbacks_.end())
    return false;
  // Copies: the callback may re-enter the bridge and change the table.
  CefRefPtr<CefV8Context> context = it->second.context;
  CefRefPtr<CefV8Value> callback = it->second.function;
  if (!context || !callback)
    return false;
  context->Enter();
  callback->ExecuteFunction(nullptr, {CefV8Value::CreateBool(error), ParseJson(context, result)});
  context->Exit();
  page_callbacks_.erase(page_call_id);
  return true;
}

bool CefJSBridge::ExecutePageFunction(const CefString& name, const CefString& params, CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame, int64_t native_callback_id) {
  CefString answer;
  const bool ran = RunPageFunction(name, params, frame, &answer);
  // Always answered, an empty text standing for "no object": a native
  // callback left waiting would stay in the browser process for good (a game
  // polling a function that returns nothing would add one on every call).
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(bridge::kExecuteCppCallback));
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  const bridge::IdArgs id = bridge::EncodeId(native_callback_id);
  args->SetString(0, answer);
  args->SetInt(1, id.low);
  args->SetInt(2, id.high);
  SendToBrowser(browser, message);
  return ran;
}

bool CefJSBridge::RunPageFunction(const CefString& name, const CefString& params, const CefRefPtr<CefFrame>& frame,
                                  CefString* answer) {
  if (!frame)
    return false;
  auto it = page_functions_.find({name.ToString16(), frame->GetIdentifier()});
  if (it == page_functions_.end())
    return false;
  CefRefPtr<CefV8Value> function = it->second;
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  if (!context || !function)
    return false;
  context->Enter();
  CefRefPtr<CefV8Value> result = function->ExecuteFunction(nullptr, {ParseJson(context, params)});
  CefRefPtr<CefV8Value> stringify = JsonFunction(context, u"stringify");
  if (result && result->IsObject() && stringify) {
    CefRefPtr<CefV8Value> text = stringify->ExecuteFunction(nullptr, {result});
    // An answer too large for a bridge message counts as none.
    if (text && text->IsString() && bridge::Utf8Size(text->GetStringValue().ToString16()) <= bridge::kMaxMessageBytes)
      *answer = text->GetStringValue();
  }
  context->Exit();
  return true;
}

void CefJSBridge::RemovePageCallbacksOfFrame(CefRefPtr<CefFrame> frame) {
  CefRefPtr<CefV8Context> released = frame ? frame->GetV8Context() : nullptr;
  if (!released)
    return;
  std::erase_if(page_callbacks_, [&](const auto& entry) {
    return entry.second.context && entry.second.context->IsSame(released);
  });
}

void CefJSBridge::UnregisterPageFunctionsOfFrame(CefRefPtr<CefFrame> frame) {
  CefRefPtr<CefV8Context> released = frame ? frame->GetV8Context() : nullptr;
  CefRefPtr<CefBrowser> browser = frame ? frame->GetBrowser() : nullptr;
  if (!released || !browser)
    return;
  std::erase_if(page_functions_, [&](const auto& entry) {
    CefRefPtr<CefFrame> owner = browser->GetFrame(entry.first.second);
    if (!owner)
      return false;
    CefRefPtr<CefV8Context> context = owner->GetV8Context();
    return context && context->IsSame(released);
  });
}

}  // namespace dor_eved
