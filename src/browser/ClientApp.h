#pragma once

#include <memory>
#include <vector>

#include "engine/CefApp.h"

namespace dor_eved {

class CefJSBridge;

// The application object of every engine process. In the browser process it
// appends the engine switches and sets the cookie schemes; in a render process
// it installs the script bridge (extension, render half) and reports focus
// changes of editable elements to the browser process.
//
// Threading: the command-line and scheme hooks run on the thread that starts
// the engine, OnContextInitialized on the engine's UI thread, every render
// hook on the render process's main thread (hence no locks).
class ClientApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
 public:
  // |offscreen_rendering|: the browser process renders off-screen, which
  // adds two switches. The render processes' application leaves it false.
  explicit ClientApp(bool offscreen_rendering = false) : offscreen_rendering_(offscreen_rendering) {}

  // CefApp methods:
  void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // CefBrowserProcessHandler methods:
  void OnContextInitialized() override;

  // CefRenderProcessHandler methods:
  void OnWebKitInitialized() override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extra_info) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

  const std::vector<CefString>& cookie_schemes() const { return cookie_schemes_; }
  const std::shared_ptr<CefJSBridge>& render_bridge() const { return render_bridge_; }

 private:
  void EnsureRenderBridge();

  std::shared_ptr<CefJSBridge> render_bridge_;
  std::vector<CefString> cookie_schemes_;
  bool offscreen_rendering_;
  bool last_node_editable_ = false;

  IMPLEMENT_REFCOUNTING(ClientApp);
};

}  // namespace dor_eved
