#pragma once

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <vector>

#include "engine/CefBrowser.h"
#include "engine/CefProcessMessage.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/render/PageFrame.h"

namespace engine {

// A browser as the render process sees it: a WebKitWebPage and its frames.
// Navigation belongs to the browser process; here the navigation calls do
// nothing. Render thread only.
class PageBrowser : public CefBrowser {
 public:
  explicit PageBrowser(WebKitWebPage* page);
  ~PageBrowser() override;

  // CefBrowser methods:
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  int GetIdentifier() override { return static_cast<int>(id_); }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == GetIdentifier(); }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  std::vector<int64_t> GetFrameIdentifiers() override;
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}

  // Whether the browser process wants this page's console messages. Asked
  // once, when the page appears; until the answer comes they are held.
  enum class ConsoleWish { kUnknown, kWanted, kUnwanted };
  // Messages held meanwhile, at most this many.
  static constexpr size_t kMaxHeldConsoleMessages = 256;

  uint64_t id() const { return id_; }
  ConsoleWish console_wish() const { return console_wish_; }
  // Sets the answer and hands over what was held.
  std::vector<CefRefPtr<CefProcessMessage>> SetConsoleWish(ConsoleWish wish);
  void HoldConsoleMessage(CefRefPtr<CefProcessMessage> message);
  // Null once the page is gone.
  WebKitWebPage* page() const { return page_; }
  void PageGone();
  // The frame object for |frame|, made on first sight.
  PageFrame& FrameFor(WebKitFrame* frame);
  PageFrame* FindFrame(int64_t identifier) const;
  // Detaches the frame and forgets it.
  void RemoveFrame(int64_t identifier);
  const std::map<int64_t, CefRefPtr<PageFrame>>& frames() const { return frames_; }

 private:
  WebKitWebPage* page_;  // not owned: the extension watches it go
  uint64_t id_;
  std::map<int64_t, CefRefPtr<PageFrame>> frames_;
  ConsoleWish console_wish_ = ConsoleWish::kUnknown;
  std::vector<CefRefPtr<CefProcessMessage>> held_console_;

  IMPLEMENT_REFCOUNTING(PageBrowser);
};

}  // namespace engine
