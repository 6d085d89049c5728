// Browser half of the script bridge.
#include "bridge/CefJSBridge.h"

#include "base/ThreadManager.h"
#include "bridge/BridgeProtocol.h"
#include "engine/CefProcessMessage.h"

namespace dor_eved {

namespace {

CefString ToCefString(std::string_view utf8) { return CefString(std::string(utf8)); }

void SendToRenderer(const CefRefPtr<CefBrowser>& browser, CefRefPtr<CefProcessMessage> message) {
  if (!browser)
    return;
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->SendProcessMessage(PID_RENDERER, message);
}

CefRefPtr<CefProcessMessage> MakeJsCallbackReply(int32_t page_call_id, bool error, const CefString& result) {
  CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(ToCefString(bridge::kExecuteJsCallback));
  CefRefPtr<CefListValue> args = reply->GetArgumentList();
  args->SetInt(0, page_call_id);
  args->SetBool(1, error);
  args->SetString(2, result);
  return reply;
}

}  // namespace

bool CefJSBridge::RegisterNativeFunction(const CefString& name, NativeFunction function,
                                         CefRefPtr<CefBrowser> browser) {
  const int64_t browser_id = browser ? static_cast<int64_t>(browser->GetIdentifier()) : NativeRegistry::kAllBrowsers;
  return registry_.AddFunction(name.ToString16(), browser_id, std::move(function));
}

bool CefJSBridge::ExecuteNativeFunction(const CefString& name, const CefString& params, int32_t page_call_id,
                                        CefRefPtr<CefBrowser> browser) {
  if (!browser)
    return false;
  std::optional<NativeFunction> function = registry_.FindFunction(name.ToString16(), browser->GetIdentifier());
  if (!function) {
    SendToRenderer(browser, MakeJsCallbackReply(page_call_id, true, ToCefString(bridge::kFunctionDoesNotExist)));
    return false;
  }
  // The run owns copies of everything it needs: the function may close the
  // control and its bridge, and a posted run happens even when they are gone.
  auto run = [function = std::move(*function), params, page_call_id, browser] {
    ReportResult report = [page_call_id, browser](bool error, const std::string& result) {
      SendToRenderer(browser, MakeJsCallbackReply(page_call_id, error, ToCefString(result)));
    };
    function(params.ToString(), std::move(report));
  };
  // Calls usually arrive on the UI thread already; posting there would only
  // add a main-loop turn to every round trip.
  if (base::ThreadManager::CurrentThreadId() == base::kThreadUI) {
    run();
    return true;
  }
  base::ThreadManager::PostTask(base::kThreadUI, std::move(run));
  return true;
}

void CefJSBridge::ExecuteNativeCallback(int32_t native_callback_id, const CefString& result) {
  std::optional<PageResultCallback> callback = registry_.TakeCallback(native_callback_id);
  if (!callback || !*callback)
    return;
  base::ThreadManager::PostTask(base::kThreadUI,
                                [callback = std::move(*callback), result] {
                                  callback(result.ToString());
                                });
}

bool CefJSBridge::CallPageFunction(const CefString& name, const std::string& json_params,
                                   PageResultCallback callback, CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame) {
  if (!browser || !browser->GetMainFrame())
    return false;
  const int32_t native_callback_id = registry_.AddCallback(std::move(callback), browser->GetIdentifier());
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(ToCefString(bridge::kCallJsFunction));
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetString(0, name);
  args->SetString(1, ToCefString(json_params));
  args->SetInt(2, native_callback_id);
  const bridge::FrameIdArgs target = bridge::EncodeFrameId(frame ? frame->GetIdentifier() : -1);
  args->SetInt(3, target.low);
  args->SetInt(4, target.high);
  SendToRenderer(browser, message);
  return true;
}

void CefJSBridge::DropNativeCallbacksOf(CefRefPtr<CefBrowser> browser) {
  if (browser)
    registry_.DropCallbacksOf(browser->GetIdentifier());
}

}  // namespace dor_eved
