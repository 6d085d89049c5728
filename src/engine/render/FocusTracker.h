#pragma once

#include <webkit2/webkit-web-extension.h>

#include "engine/webkit/GObjectPtr.h"

namespace engine {

// Watches every frame from an isolated script world (pages cannot see or
// disturb it): focus moving onto an element or off every element, reported
// as OnFocusedNodeChanged, and sub-frames finishing their load, reported to
// the browser process. WebKit has no signal for either. Render thread only.
class FocusTracker {
 public:
  FocusTracker();

 private:
  static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                    gpointer self);

  GObjectPtr<WebKitScriptWorld> world_;
};

}  // namespace engine
