#pragma once

#include "skin/window/WindowImplBase.h"
#include "skin/window/WindowRef.h"

namespace ui {

// A window whose shadow is a separate, mouse-transparent window that
// follows it, so that the window itself can stay non-layered (a browser
// view inside it needs that). The shadow window owns itself and closes with
// this one.
class ShadowWndBase : public WindowImplBase {
 public:
  // Creates the window non-layered whatever |layered| says, then its shadow
  // window.
  HWND Create(HWND parent, const std::u16string& title, uint32_t style, uint32_t ex_style, bool layered = false,
              const Rect& rect = Rect{});
};

// The shadow window: "ShadowWindow" from "shadow.xml" in the skin folder
// "shadow", layered, mouse-transparent and disabled. It watches its main
// window's messages: it moves below the main window when that moves,
// activates or paints, shows and hides with it, and closes with it.
class ShadowWindow : public WindowImplBase, public MessageFilter {
 public:
  explicit ShadowWindow(Window* main);
  ~ShadowWindow() override;

  // Creates the native window and starts following the main window.
  bool Create();

  std::u16string GetWindowClassName() const override { return u"ShadowWindow"; }
  std::u16string GetSkinFolder() const override { return u"shadow"; }
  std::u16string GetSkinFile() const override { return u"shadow.xml"; }

  // MessageFilter method: a message of the main window.
  void FilterMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void FollowMain();
  WindowRef<Window> main_;
};

}  // namespace ui
