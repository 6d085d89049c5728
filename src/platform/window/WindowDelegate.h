#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/window/WindowTypes.h"

namespace platform {

// What a native window reports to the object it belongs to. Runs on the UI
// thread.
class WindowDelegate {
 public:
  // Every message of the window. Setting *handled skips the default handling
  // (closing destroys, system commands minimise/maximise/restore/close,
  // non-client presses start moves and resizes, and so on).
  virtual LRESULT OnWindowMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam,
                                  bool* handled) = 0;
  // Paints |dirty| (client coordinates). A layered window's surface starts
  // fully transparent; everything visible must be painted here.
  virtual void OnWindowPaint(WindowHandle window, cairo_t* cr, const Rect& dirty) = 0;
  // The native window is gone (after WM_NCDESTROY); no message follows. The
  // delegate may delete itself here.
  virtual void OnFinalMessage(WindowHandle window) = 0;

 protected:
  ~WindowDelegate() = default;
};

struct WindowCreateParams {
  WindowHandle owner = nullptr;  // stays below the new window and takes it along when destroyed
  std::u16string class_name;     // must be registered with RegisterWindowClass
  std::u16string title;
  uint32_t style = 0;     // WS_*; WS_VISIBLE shows at once, WS_MAXIMIZE opens maximised
  uint32_t ex_style = 0;  // WS_EX_*; WS_EX_LAYERED asks for per-pixel alpha
  Rect rect;              // screen coordinates
};

// Registers a window class; registering a name again is fine. Fails on an
// empty name. The class style decides whether double clicks are reported
// (CS_DBLCLKS).
bool RegisterWindowClass(const std::u16string& name, uint32_t class_style);

// Creates a native window for |delegate| and sends WM_CREATE (lParam: the
// params) before returning. A WM_CREATE answer of -1 destroys it again and
// the result is null; so is an unregistered class. The window lives until
// DestroyWindow, then tells its delegate with OnFinalMessage.
WindowHandle CreateNativeWindow(WindowDelegate* delegate, const WindowCreateParams& params);

}  // namespace platform
