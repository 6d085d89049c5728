#pragma once

#include "browser/CefControlBase.h"

namespace dor_eved {

// The browser control for the layout element "CefControl": the engine draws
// into its own view, a child of the host window's view container, which the
// control keeps over its rectangle. Hidden, the view shrinks to 0 x 0 and
// the next placement gives it its size back.
//
// Threading: application UI thread.
class CefNativeControl : public CefControlBase {
 public:
  CefNativeControl() = default;
  ~CefNativeControl() override = default;

  bool OpenDevTools() override;

  // HandlerDelegate methods:
  void RefreshPosition() override;

  // ui::Control methods:
  void SetHost(ui::ControlHost* host) override;
  void SetPos(const ui::Rect& rect) override;
  void SetVisible(bool visible) override;
  void HandleEvent(const ui::EventArgs& args) override;

 protected:
  void CreateBrowser() override;

 private:
  CefRefPtr<CefBrowserHost> BrowserHost() const;
  void PlaceView();
};

}  // namespace dor_eved
