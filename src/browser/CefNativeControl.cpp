/*
 * Drives an engine-owned browser view from a toolkit control's layout, visibility and focus.
 * Attaching a host supplies the native window that browser creation needs. From then on, position
 * changes go through SetPos to PlaceView, which passes the control's rectangle to the engine. The
 * engine reports a new browser later from the UI loop, so the methods that reach the view do
 * nothing to it while BrowserHost() is null.
 */
#include "browser/CefNativeControl.h"

#include "platform/window/WindowApi.h"

namespace dor_eved {

namespace {

// Win32 style bits the browser windows were described with; kept for the
// engine's bookkeeping only.
constexpr uint32_t kChildBrowserStyle = 0x56010000;    // WS_CHILD|WS_VISIBLE|WS_CLIPSIBLINGS|WS_CLIPCHILDREN|WS_TABSTOP
constexpr uint32_t kDevToolsWindowStyle = 0x16CF0000;  // WS_OVERLAPPEDWINDOW|WS_VISIBLE|WS_CLIPSIBLINGS|WS_CLIPCHILDREN

}  // namespace

CefRefPtr<CefBrowserHost> CefNativeControl::BrowserHost() const {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  return browser ? browser->GetHost() : nullptr;
}

void CefNativeControl::CreateBrowser() {
  if (!browser_handler_ || browser_handler_->CurrentBrowser())
    return;
  platform::WindowHandle host_window = browser_handler_->host_window();
  if (!host_window)
    return;
  const ui::Rect& rect = GetPos();
  CefWindowInfo window_info;
  window_info.SetAsChild(platform::GetChildViewParent(host_window), CefRect(rect.left, rect.top, rect.Width(), rect.Height()));
  window_info.style = kChildBrowserStyle;
  // The empty address means nothing loads yet and the browser shares no live browser's web
  // process.
  CefBrowserHost::CreateBrowser(window_info, browser_handler_.get(), CefString(), CefBrowserSettings(), nullptr,
                                nullptr);
}

bool CefNativeControl::OpenDevTools() {
  if (devtools_open_)
    return true;
  CefRefPtr<CefBrowserHost> host = BrowserHost();
  if (!host) {
    // The queued call runs this method again from the top; devtools_open_ is still false then, so
    // the first check lets it through.
    if (browser_handler_) {
      browser_handler_->QueueUntilCreated(
          ToWeakCallback([this] { OpenDevTools(); }));
    }
    return true;
  }
  CefWindowInfo window_info;
  window_info.style = kDevToolsWindowStyle;
  window_info.window_name = CefString(u"cef_devtools");
  window_info.width = 900;
  window_info.height = 700;
  // The tools' window counts as a browser of the client passed here, so a separate handler keeps
  // its open and close reports away from the page's handler.
  host->ShowDevTools(window_info, new BrowserHandler(), CefBrowserSettings(), CefPoint());
  devtools_open_ = true;
  RaiseDevToolsVisible(true);
  return true;
}

void CefNativeControl::RefreshPosition() { SetPos(GetPos()); }

void CefNativeControl::SetHost(ui::ControlHost* host) {
  ui::Control::SetHost(host);
  if (!host)
    return;
  // CreateBrowser gives up when the handler has no host window, so the window is attached before
  // InitBrowser.
  if (browser_handler_)
    browser_handler_->AttachHostWindow(HostWindow());
  InitBrowser();
}

void CefNativeControl::SetPos(const ui::Rect& rect) {
  ui::Control::SetPos(rect);
  PlaceView();
}

// For a control at (10, 20) sized 800 x 600, the view gets 10, 20, 800, 600 when visible and 10,
// 20, 0, 0 when hidden.
void CefNativeControl::PlaceView() {
  CefRefPtr<CefBrowserHost> host = BrowserHost();
  if (!host)
    return;
  const ui::Rect& rect = GetPos();
  if (IsVisible())
    host->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
  else
    host->SetBounds(rect.left, rect.top, 0, 0);
}

void CefNativeControl::SetVisible(bool visible) {
  ui::Control::SetVisible(visible);
  CefRefPtr<CefBrowserHost> host = BrowserHost();
  if (!host)
    return;
  if (visible) {
    // This does not restore the size; a later SetPos or RefreshPosition does.
    host->WasHidden(false);
  } else {
    // Never hidden outright: it shrinks to nothing and the next placement
    // gives it its size back.
    const ui::Rect& rect = GetPos();
    host->SetBounds(rect.left, rect.top, 0, 0);
  }
}

void CefNativeControl::HandleEvent(const ui::EventArgs& args) {
  if (CefRefPtr<CefBrowserHost> host = BrowserHost()) {
    if (args.type == ui::EventType::kSetFocus)
      host->SetFocus(true);
    else if (args.type == ui::EventType::kKillFocus)
      host->SetFocus(false);
  }
  // The base class gets every event, including the focus changes already passed to the engine.
  ui::Control::HandleEvent(args);
}

}  // namespace dor_eved
