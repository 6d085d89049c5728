#pragma once

#include <cstdint>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"
#include "engine/CefTypes.h"

class CefBrowser;
class CefProcessMessage;
class CefV8Context;

// A frame of a browser's page. In the browser process frames are known from
// what the render process reports; in the render process they are WebKit's
// frames. A frame object stays safe to use after its frame is gone (its
// operations then do nothing). Browser process: UI thread; render process:
// render thread.
class CefFrame : public virtual CefBaseRefCounted {
 public:
  // False once the frame is gone.
  virtual bool IsValid() = 0;
  virtual bool IsMain() = 0;
  // The engine's frame identifier; -1 while the browser process has not
  // heard of its main frame yet.
  virtual int64_t GetIdentifier() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetName() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Starts loading |url| in this frame.
  virtual void LoadURL(const CefString& url) = 0;
  // Sends |message| to the other process: to the render process from the
  // browser process (delivered with this frame) and to the browser process
  // from the render process. Only the other process is a valid target.
  virtual void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
  // The frame's script context in the default world; render process only
  // (null in the browser process).
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
};
