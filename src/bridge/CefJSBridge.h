#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bridge/BridgeFunctions.h"
#include "bridge/NativeRegistry.h"
#include "engine/CefBrowser.h"
#include "engine/CefV8.h"

namespace dor_eved {

// The script bridge: calls by name between page scripts and native code.
//
// One class with two halves; each process uses only its own:
// - the browser half (browser process, one per browser control) holds the
//   native functions the windows register, runs them on the application UI
//   thread when pages call them, and completes native-to-page calls;
// - the render half (render process, one per process) keeps the page
//   callbacks that wait for native answers and the functions pages register,
//   sends page calls to the browser process and runs the replies.
//
// Held through std::shared_ptr; not reference-counted by the engine.
class CefJSBridge {
 public:
  CefJSBridge() = default;
  ~CefJSBridge() = default;
  CefJSBridge(const CefJSBridge&) = delete;
  CefJSBridge& operator=(const CefJSBridge&) = delete;

  // Browser half ------------------------------------------------------------

  // Makes |function| callable from pages of |browser|, or of every browser
  // when |browser| is null. False when that slot is taken. Application UI
  // thread.
  bool RegisterNativeFunction(const CefString& name, NativeFunction function, CefRefPtr<CefBrowser> browser);
  // A page of |browser| called |name|. Runs the function on the application
  // UI thread, or answers at once with the error reply when there is none
  // (false). The answer goes to the page's web process of this moment: one
  // that arrives after that process ended reaches no page (the browser's
  // main frame object of then is invalid). Engine browser UI thread.
  bool ExecuteNativeFunction(const CefString& name, const CefString& params, int64_t page_call_id,
                             CefRefPtr<CefBrowser> browser);
  // A page function answered the native call |native_callback_id|; the
  // waiting callback runs on the application UI thread. An empty |result|
  // (the page had no object to answer with) drops the callback unrun. Any
  // thread.
  void ExecuteNativeCallback(int64_t native_callback_id, const CefString& result);
  // Calls the page function |name| registered in |frame| (main frame when
  // null) of |browser| with |json_params|. |callback| receives the answer if
  // the page function returns an object; otherwise it is dropped unrun once
  // the page has said so. False when nothing could be sent
  // (a frame that is gone included). Any thread: from another thread the
  // call is posted to the application UI thread, and the result only says
  // whether that post succeeded.
  bool CallPageFunction(const CefString& name, const std::string& json_params, PageResultCallback callback,
                        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
  // |browser|'s web process ended: the callbacks waiting for its pages are
  // dropped unanswered. Registered functions stay. Any thread.
  void DropNativeCallbacksOf(CefRefPtr<CefBrowser> browser);
  size_t waiting_native_callbacks() const { return registry_->WaitingCallbacks(); }

  // Render half (render process main thread only) ---------------------------

  // Sends a page call for |name| and keeps |callback| with the current
  // context until the answer arrives. False when a callback still waits
  // under the current page call identifier. The caller has checked the size
  // (kMaxMessageBytes).
  bool CallNativeFunction(const CefString& name, const CefString& params, CefRefPtr<CefV8Value> callback);
  // Registers a page function under (name, frame of the current context).
  // False when that frame has a function of that name.
  bool RegisterPageFunction(const CefString& name, CefRefPtr<CefV8Value> function);
  // Runs the callback waiting under |page_call_id| with (error, parsed
  // result). False when none waits.
  bool ExecutePageCallback(int64_t page_call_id, bool error, const CefString& result);
  // Runs the page function |name| of |frame| (null: a frame that is gone)
  // and answers |native_callback_id| through |browser|: with the JSON text
  // of the object it returns, or with an empty text when there is none (a
  // function that is missing, throws or returns no object, an answer larger
  // than kMaxMessageBytes). False when no function ran.
  bool ExecutePageFunction(const CefString& name, const CefString& params, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, int64_t native_callback_id);
  // Forget what belongs to the released script context of |frame|.
  void RemovePageCallbacksOfFrame(CefRefPtr<CefFrame> frame);
  void UnregisterPageFunctionsOfFrame(CefRefPtr<CefFrame> frame);

  int64_t next_page_call_id() const { return page_call_counter_; }
  size_t waiting_page_callbacks() const { return page_callbacks_.size(); }
  size_t page_function_count() const { return page_functions_.size(); }

 private:
  // The page function's answer into |answer| (left empty when it gives no
  // object). False when no function ran.
  bool RunPageFunction(const CefString& name, const CefString& params, const CefRefPtr<CefFrame>& frame,
                       CefString* answer);

  struct PageCallback {
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> function;
  };

  // Render half.
  int64_t page_call_counter_ = 0;
  std::map<int64_t, PageCallback> page_callbacks_;
  std::map<std::pair<std::u16string, int64_t>, CefRefPtr<CefV8Value>> page_functions_;

  // Browser half: native call counter, native callbacks and native
  // functions, under one lock. Shared with page calls posted from other
  // threads, which may run after the bridge is gone.
  std::shared_ptr<NativeRegistry> registry_ = std::make_shared<NativeRegistry>();
};

}  // namespace dor_eved
