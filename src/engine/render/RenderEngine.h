#pragma once

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <vector>

#include "engine/CefApp.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/render/PageBrowser.h"

namespace engine {

class FocusTracker;

// The render process's engine: the pages (browsers) of this web process, their
// frames' script contexts in the default world, and the application object's
// render-process handler. Render thread only.
class RenderEngine {
 public:
  static RenderEngine* Get();
  // Called once from the extension's entry.
  static void Start(WebKitWebExtension* extension, CefRefPtr<CefApp> app, CefRefPtr<CefCommandLine> command_line);

  CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
  PageBrowser* FindBrowser(uint64_t page_id) const;
  // The frame and browser a script context belongs to (null when unknown).
  PageFrame* FrameOfContext(JSCContext* context) const;
  // The default world (where pages and extensions run).
  WebKitScriptWorld* default_world() const { return webkit_script_world_get_default(); }

  void SendToBrowser(PageBrowser& browser, const FrameRef& frame, const CefProcessMessage& message);
  // WebKit destroyed |frame|: its context is released (OnContextReleased),
  // the browser process is told, and the frame is forgotten.
  void ReleaseFrame(PageBrowser& browser, PageFrame& frame);

 private:
  RenderEngine(WebKitWebExtension* extension, CefRefPtr<CefApp> app);

  static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
  static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer self);
  static gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer self);
  static void OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer self);
  static void OnPageGone(gpointer self, GObject* page);
  static void OnConsoleWish(GObject* page, GAsyncResult* result, gpointer page_id);

  void AnnounceProcess(PageBrowser& browser);
  void HandleEngineMessage(PageBrowser& browser, PageFrame* frame, const char* name, const CefProcessMessage& message);
  // The frame a message from the browser process is for: null when it was
  // meant for a frame that is gone, or for the page of another web process.
  static CefRefPtr<CefFrame> TargetFrame(PageBrowser& browser, const FrameRef& ref);
  void ReleaseContext(PageBrowser& browser, PageFrame& frame);
  void SendConsoleMessage(PageBrowser& browser, const CefProcessMessage& message);

  WebKitWebExtension* extension_;  // lives as long as the process
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<uint64_t, CefRefPtr<PageBrowser>> browsers_;
  std::map<JSCContext*, PageFrame*> contexts_;  // frames are owned by their browsers
  FocusTracker* focus_ = nullptr;               // process lifetime
};

}  // namespace engine
