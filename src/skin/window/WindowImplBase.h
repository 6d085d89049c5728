#pragma once

#include <string>

#include "skin/window/Window.h"

namespace ui {

// The frame behaviour of a window without a system frame: the content comes
// from the layout, the caption area drags, the sizing zones resize, size
// limits and maximising follow the layout's values, the buttons named
// "closebtn", "minbtn", "maxbtn" and "restorebtn" work, and the content sits
// in a shadow box unless the layout detaches it.
//
// Window classes override the hooks (class name, skin folder, layout file,
// control factory, InitWindow, HandleMessage, OnClose) and pass every message
// they handle on to WindowImplBase::HandleMessage afterwards.
class WindowImplBase : public Window {
 public:
  WindowImplBase() = default;

  // Hooks.
  // Runs after the content is built and attached, before it is shown.
  virtual void InitWindow() {}
  // The window's close message; setting |handled| keeps the window.
  virtual LRESULT OnClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  // An "auto" sized content is measured again whenever its arrangement
  // changes, and the window takes the new size at its current position.
  void NeedArrange() override;

  // The part of the window under a screen point (HTCLIENT, HTCAPTION,
  // HTLEFT, ...).
  LRESULT HitTest(Point screen_point);

 protected:
  LRESULT OnCreate();
  void OnGetMinMaxInfo(platform::MinMaxInfo* info);
  void OnSize(WPARAM kind, int width, int height);
  void OnSysCommand(WPARAM command, bool& handled);
  void OnCloseMessage(WPARAM wparam, LPARAM lparam, bool& handled);
  void ApplyShadowMargins(const Rect& margins);
  void AutoSize(bool keep_position);
  void WireSystemButtons();
  bool OnSystemButtonClick(const std::u16string& name);

  // The shadow box the root was wrapped in, or null.
  Box* shadow_box_ = nullptr;
  bool auto_sizing_ = false;
};

}  // namespace ui
