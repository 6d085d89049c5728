#pragma once

#include <cstdint>
#include <vector>

#include "engine/CefFrame.h"
#include "engine/CefRefPtr.h"
#include "engine/CefRequest.h"
#include "engine/CefString.h"
#include "engine/CefTypes.h"
#include "engine/CefValues.h"

class CefBrowserHost;
class CefClient;

// A browser: one page view and its history. The same browser identifier names
// it in the browser and in the render process. Browser process: UI thread;
// render process: render thread (where only identity, frames and messages
// make sense; navigation calls do nothing there).
class CefBrowser : public virtual CefBaseRefCounted {
 public:
  // Null in the render process.
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual bool IsPopup() { return false; }

  // Frames belong to the web process that shows the page. When it ends (or
  // another one takes the page over) every frame object of it becomes
  // invalid and the main frame is a new object: a message sent through a
  // frame kept from before reaches no page.
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  // Null when no frame with |identifier| is known (a removed frame is not).
  virtual CefRefPtr<CefFrame> GetFrame(int64_t identifier) = 0;
  virtual std::vector<int64_t> GetFrameIdentifiers() = 0;

  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void ReloadIgnoreCache() = 0;
  virtual void StopLoad() = 0;
};

// The browser-process side of a browser: its view and window. UI thread only
// (calls from another thread are posted to the UI thread).
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  // Creates a windowed browser: its view is put into |window_info|'s parent
  // container at the rectangle (or into a new top-level window without a
  // parent) and starts loading |url| when it is not empty. Under
  // process-per-site, |url|'s site decides whether the browser shares the
  // web process of a live browser (an empty |url| shares with none). The
  // browser is reported later, from the UI loop, through the client's
  // life-span handler (OnAfterCreated). |extra_info| and |request_context|
  // are not used.
  // False when the engine is not running.
  static bool CreateBrowser(const CefWindowInfo& window_info, CefRefPtr<CefClient> client, const CefString& url,
                            const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
                            CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Closes the browser. |force_close| skips the page's before-unload handler;
  // otherwise the page may keep itself open. The close is reported through
  // OnBeforeClose. Destroying the host container closes it too.
  virtual void CloseBrowser(bool force_close) = 0;
  // The browser's view widget (a GtkWidget*), null once closed.
  virtual CefWindowHandle GetWindowHandle() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;

  // Places the view at (x, y) with the given size in its container. A zero
  // width or height shrinks it to nothing (it draws nothing and takes no
  // input); the next non-empty rectangle brings it back.
  virtual void SetBounds(int x, int y, int width, int height) = 0;
  // Hides (true) or shows (false) the view.
  virtual void WasHidden(bool hidden) = 0;
  // Windowed views follow their allocation; nothing to do on this engine.
  virtual void WasResized() = 0;
  // Gives the keyboard focus to the view (true) or takes it away (false).
  virtual void SetFocus(bool focus) = 0;
  virtual void SetAudioMuted(bool mute) = 0;
  virtual bool IsAudioMuted() = 0;
  // The page's zoom as a factor of its size (1 = 100 %), kept by the browser
  // across loads. CEF's own zoom level is the logarithm of this factor to
  // base 1.2; the factor keeps a client's percentage steps exact.
  virtual void SetZoomFactor(double factor) = 0;
  virtual double GetZoomFactor() = 0;

  // Opens the developer tools in a top-level window of the size in
  // |window_info| (900 x 700 when empty). The tools' window counts as a
  // browser of |client|: OnAfterCreated when it opens, OnBeforeClose when it
  // closes. |inspect_element_at| is not used.
  virtual void ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                            const CefBrowserSettings& settings, const CefPoint& inspect_element_at) = 0;
  virtual void CloseDevTools() = 0;
  virtual bool HasDevTools() = 0;
};
