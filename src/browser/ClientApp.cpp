/*
 * Supplies the engine's hooks for both kinds of process. On the browser side it adds switches and
 * passes the cookie schemes on in two steps, collecting them first and applying them once the
 * context exists. On the render side one shared CefJSBridge serves the script extension, the
 * release of a frame's script state and the messages that run page code, while focus changes
 * travel the other way as messages.
 */
#include "browser/ClientApp.h"

#include <string>

#include "bridge/BridgeProtocol.h"
#include "bridge/CefJSBridge.h"
#include "bridge/CefJSHandler.h"
#include "engine/CefCookieManager.h"
#include "engine/CefDOMNode.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefV8.h"

namespace dor_eved {

void ClientApp::OnBeforeCommandLineProcessing(const CefString& process_type,
                                              CefRefPtr<CefCommandLine> command_line) {
  // The process type is empty for the browser process; other processes keep their command line as
  // it is.
  if (!process_type.empty() || !command_line)
    return;
  command_line->AppendSwitchWithValue("ppapi-flash-version", "20.0.0.228");
  command_line->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
  command_line->AppendSwitch("process-per-site");
  command_line->AppendSwitchWithValue("enable-webgl", "1");
  command_line->AppendSwitchWithValue("ignore-gpu-blacklist", "1");
  command_line->AppendSwitchWithValue("high-dpi-support", "1");
  command_line->AppendSwitchWithValue("force-device-scale-factor", "1");
  if (offscreen_rendering_) {
    command_line->AppendSwitch("disable-surfaces");
    command_line->AppendSwitch("enable-begin-frame-scheduling");
  }
}

void ClientApp::OnRegisterCustomSchemes(CefSchemeRegistrar*) {
  cookie_schemes_.push_back("http");
  cookie_schemes_.push_back("https");
}

void ClientApp::OnContextInitialized() {
  CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
  if (manager)
    manager->SetSupportedSchemes(cookie_schemes_, true, nullptr);
}

void ClientApp::OnWebKitInitialized() {
  CefRefPtr<CefJSHandler> handler = new CefJSHandler();
  // The bridge must exist before it is attached, or the handler would be given a null pointer.
  // OnBrowserCreated asks for it too, and whichever hook runs first creates it.
  EnsureRenderBridge();
  handler->AttachBridge(render_bridge_);
  CefRegisterExtension(CefString(bridge::kExtensionName), CefString(bridge::kExtensionText), handler);
}

void ClientApp::OnBrowserCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefDictionaryValue>) { EnsureRenderBridge(); }

void ClientApp::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context>) {
  if (!render_bridge_)
    return;
  // Both kinds of entry belong to the frame whose context is going away, so neither may be called
  // after this.
  render_bridge_->RemovePageCallbacksOfFrame(frame);
  render_bridge_->UnregisterPageFunctionsOfFrame(frame);
}

void ClientApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefDOMNode> node) {
  // A null node, when nothing has focus, counts as not editable. Moving from one text field to
  // another leaves the value true, so no message is sent.
  const bool editable = node && node->IsEditable();
  if (editable == last_node_editable_)
    return;
  last_node_editable_ = editable;
  CefRefPtr<CefFrame> main_frame = browser ? browser->GetMainFrame() : nullptr;
  if (!main_frame)
    return;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(bridge::kFocusedNodeChanged));
  message->GetArgumentList()->SetBool(0, editable);
  main_frame->SendProcessMessage(PID_BROWSER, message);
}

bool ClientApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                                         CefRefPtr<CefProcessMessage> message) {
  if (!message || !render_bridge_)
    return false;
  const std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (name == bridge::kExecuteJsCallback) {
    // An id travels as two integer arguments, here 0 and 3, which DecodeId joins into one.
    render_bridge_->ExecutePageCallback(bridge::DecodeId(args->GetInt(0), args->GetInt(3)), args->GetBool(1),
                                        args->GetString(2));
  } else if (name == bridge::kCallJsFunction && browser) {
    // A negative id selects the main frame: -1 gives GetMainFrame, while 7 looks up frame 7.
    const int64_t frame_id = bridge::DecodeId(args->GetInt(3), args->GetInt(4));
    // A frame that is gone is not found: nothing runs, and the answer says so.
    CefRefPtr<CefFrame> target = frame_id < 0 ? browser->GetMainFrame() : browser->GetFrame(frame_id);
    render_bridge_->ExecutePageFunction(args->GetString(0), args->GetString(1), browser, target,
                                        bridge::DecodeId(args->GetInt(2), args->GetInt(5)));
  }
  // False is returned even for the two messages handled above.
  return false;
}

void ClientApp::EnsureRenderBridge() {
  if (!render_bridge_)
    render_bridge_ = std::make_shared<CefJSBridge>();
}

}  // namespace dor_eved
