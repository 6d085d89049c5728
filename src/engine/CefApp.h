#pragma once

#include "engine/CefCommandLine.h"
#include "engine/CefRefPtr.h"
#include "engine/CefString.h"
#include "engine/CefTypes.h"

class CefBrowser;
class CefFrame;
class CefDOMNode;
class CefDictionaryValue;
class CefProcessMessage;
class CefV8Context;

// Registers custom schemes. This engine registers none; the registrar only
// exists so the application object can see the hook.
class CefSchemeRegistrar {
 public:
  virtual ~CefSchemeRegistrar() = default;
  // Always false on this engine: custom schemes are not supported.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options);
};

// Browser-process hooks. Runs on the UI thread.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  // The engine's context (web context, data folders, log) exists. Called once,
  // before CefInitialize returns.
  virtual void OnContextInitialized() {}
};

// Render-process hooks, all on the render process's main thread (the thread
// the web-process extension runs on).
class CefRenderProcessHandler : public virtual CefBaseRefCounted {
 public:
  // The script engine of this process is ready; register extensions here.
  virtual void OnWebKitInitialized() {}
  // A browser (a page) has come to this process. |extra_info| is always empty.
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extra_info);
  // |frame|'s script context goes away or is replaced by a new document's.
  // During the call |frame|->GetV8Context() is still |context|.
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context);
  // The focused element changed; |node| is null when focus left the page's
  // elements. |frame| is the frame holding the element.
  virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefDOMNode> node);
  // A message from the browser process; |frame| is the frame it was sent to
  // (the main frame when that frame is unknown here). True when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message);
};

// The application object the engine consults in every process.
class CefApp : public virtual CefBaseRefCounted {
 public:
  // Before the engine starts: |process_type| is empty in the browser process
  // and "renderer" in the render process. Switches appended here are applied
  // where this engine has an equivalent (see CefLifecycle.h).
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line);
  // Called in every process before the engine starts.
  virtual void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar);
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler();
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler();
};
