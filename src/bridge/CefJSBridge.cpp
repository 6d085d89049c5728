// Browser half of the script bridge.
#include "bridge/CefJSBridge.h"

#include "base/ThreadManager.h"
#include "bridge/BridgeProtocol.h"
#include "engine/CefProcessMessage.h"

namespace dor_eved {

namespace {

bool OnUiThread() { return base::ThreadManager::CurrentThreadId() == base::kThreadUI; }

// Runs |task| on the application UI thread: at once when already there,
// posted otherwise (the engine is used there only). False when it could not
// be posted.
bool RunOnUiThread(base::Closure task) {
  if (OnUiThread()) {
    task();
    return true;
  }
  return base::ThreadManager::PostTask(base::kThreadUI, std::move(task));
}

void SendToRenderer(const CefRefPtr<CefFrame>& main_frame, CefRefPtr<CefProcessMessage> message) {
  if (main_frame)
    main_frame->SendProcessMessage(PID_RENDERER, message);
}

CefRefPtr<CefProcessMessage> MakeJsCallbackReply(int64_t page_call_id, bool error, const CefString& result) {
  CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(CefString(bridge::kExecuteJsCallback));
  CefRefPtr<CefListValue> args = reply->GetArgumentList();
  const bridge::IdArgs id = bridge::EncodeId(page_call_id);
  args->SetInt(0, id.low);
  args->SetBool(1, error);
  args->SetString(2, result);
  args->SetInt(3, id.high);
  return reply;
}

// CallPageFunction on the application UI thread.
bool SendPageCall(NativeRegistry& registry, const CefString& name, const std::string& json_params,
                  PageResultCallback callback, const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame) {
  CefRefPtr<CefFrame> main_frame = browser->GetMainFrame();
  // A frame that is gone has no function left to call, and nobody would
  // answer the callback.
  if (!main_frame || (frame && !frame->IsValid()))
    return false;
  const bridge::IdArgs id = bridge::EncodeId(registry.AddCallback(std::move(callback), browser->GetIdentifier()));
  const bridge::IdArgs target = bridge::EncodeId(frame ? frame->GetIdentifier() : -1);
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(bridge::kCallJsFunction));
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetString(0, name);
  args->SetString(1, CefString(json_params));
  args->SetInt(2, id.low);
  args->SetInt(3, target.low);
  args->SetInt(4, target.high);
  args->SetInt(5, id.high);
  SendToRenderer(main_frame, message);
  return true;
}

}  // namespace

bool CefJSBridge::RegisterNativeFunction(const CefString& name, NativeFunction function,
                                         CefRefPtr<CefBrowser> browser) {
  const int64_t browser_id = browser ? static_cast<int64_t>(browser->GetIdentifier()) : NativeRegistry::kAllBrowsers;
  return registry_->AddFunction(name.ToString16(), browser_id, std::move(function));
}

bool CefJSBridge::ExecuteNativeFunction(const CefString& name, const CefString& params, int64_t page_call_id,
                                        CefRefPtr<CefBrowser> browser) {
  if (!browser)
    return false;
  // The main frame of the web process that made the call: once that process
  // is gone, so is this frame, and a late answer reaches no other page.
  CefRefPtr<CefFrame> main_frame = browser->GetMainFrame();
  std::optional<NativeFunction> function = registry_->FindFunction(name.ToString16(), browser->GetIdentifier());
  if (!function) {
    SendToRenderer(main_frame, MakeJsCallbackReply(page_call_id, true, CefString(bridge::kFunctionDoesNotExist)));
    return false;
  }
  // The run owns copies of everything it needs: the function may close the
  // control and its bridge, and a posted run happens even when they are gone.
  auto run = [function = std::move(*function), params, page_call_id, main_frame] {
    ReportResult report = [page_call_id, main_frame](bool error, const std::string& result) {
      // Any thread may answer; the engine is used on the UI thread only.
      RunOnUiThread([page_call_id, main_frame, error, result] {
        SendToRenderer(main_frame, MakeJsCallbackReply(page_call_id, error, CefString(result)));
      });
    };
    function(params.ToString(), std::move(report));
  };
  // Calls usually arrive on the UI thread already; posting there would only
  // add a main-loop turn to every round trip.
  RunOnUiThread(std::move(run));
  return true;
}

void CefJSBridge::ExecuteNativeCallback(int64_t native_callback_id, const CefString& result) {
  std::optional<PageResultCallback> callback = registry_->TakeCallback(native_callback_id);
  if (!callback || !*callback || result.empty())
    return;
  base::ThreadManager::PostTask(base::kThreadUI,
                                [callback = std::move(*callback), result] {
                                  callback(result.ToString());
                                });
}

bool CefJSBridge::CallPageFunction(const CefString& name, const std::string& json_params,
                                   PageResultCallback callback, CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame) {
  if (!browser)
    return false;
  if (OnUiThread())
    return SendPageCall(*registry_, name, json_params, std::move(callback), browser, frame);
  // The task holds the tables, not the bridge, which may be gone by then.
  return base::ThreadManager::PostTask(
      base::kThreadUI, [registry = registry_, name, json_params, callback = std::move(callback), browser, frame] {
        SendPageCall(*registry, name, json_params, callback, browser, frame);
      });
}

void CefJSBridge::DropNativeCallbacksOf(CefRefPtr<CefBrowser> browser) {
  if (browser)
    registry_->DropCallbacksOf(browser->GetIdentifier());
}

}  // namespace dor_eved
