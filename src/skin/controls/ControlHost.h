#pragma once

#include <string>
#include <vector>

#include "skin/values/Geometry.h"
#include "skin/values/ValueReader.h"

namespace ui {

class Control;

// What controls need from the window they live in. ui::Window implements it;
// controls keep a non-owning pointer that is null while they are not attached
// to a window, and then work headless (layout tests, the render tool).
//
// Every method runs on the UI thread. The host must detach its controls
// (Control::SetHost(nullptr) on the root) or destroy them before it goes away.
class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // Painting and arrangement.
  // Marks |rect| (window client coordinates) for repainting.
  virtual void Invalidate(const Rect& rect) = 0;
  // A control changed something that affects arrangement (size, visibility).
  virtual void NeedArrange() = 0;

  // Timers. The host calls control->OnTimer(timer_id) every |interval_ms|
  // until KillTimer. Setting an existing id again restarts it with the new
  // interval. Timers of a control end when it is detached (OnControlDetached).
  virtual bool SetTimer(Control* control, int timer_id, int interval_ms) = 0;
  virtual void KillTimer(Control* control, int timer_id) = 0;
  // True while the window is shown on screen: animations run only then.
  virtual bool IsOnScreen() const { return false; }

  // Keyboard focus; null clears it. The host sends kKillFocus to the old and
  // kSetFocus to the new control through Control::HandleEvent.
  virtual void SetFocus(Control* control) = 0;
  virtual Control* GetFocus() const = 0;

  // Mouse capture: while set, mouse events go to |control| wherever the mouse is.
  virtual void SetCapture(Control* control) = 0;
  virtual void ReleaseCapture() = 0;
  virtual Control* GetCapture() const = 0;

  // Shape of the mouse cursor while it is over the window.
  virtual void SetCursor(CursorType cursor) { (void)cursor; }

  // Plain-text clipboard.
  virtual std::u16string GetClipboardText() { return {}; }
  virtual void SetClipboardText(const std::u16string& text) { (void)text; }

  // Where the input method should place its candidate window (caret rectangle).
  virtual void SetImeCaretRect(const Rect& rect) { (void)rect; }

  // Finds a control by name anywhere in the window, or null.
  virtual Control* FindControl(const std::u16string& name) = 0;

  // The window's class table ("Class" elements of its document); empty text
  // when unknown. The global class table is asked by the control first.
  virtual std::u16string GetWindowClass(const std::u16string& name) const { (void)name; return {}; }

  // The window's resource path (skin folder plus "/"), prefixed to relative
  // image names after the theme folder.
  virtual std::u16string GetResourcePath() const { return {}; }

  // Option groups: every option of a group in the window, in joining order.
  virtual void AddOptionToGroup(const std::u16string& group, Control* option) = 0;
  virtual void RemoveOptionFromGroup(const std::u16string& group, Control* option) = 0;
  virtual std::vector<Control*> GetOptionGroup(const std::u16string& group) const = 0;

  // Overlays are painted after the root and hit-tested before it (the open
  // drop-down of a combo). The control stays owned by whoever added it.
  virtual void AddOverlay(Control* overlay) { (void)overlay; }
  virtual void RemoveOverlay(Control* overlay) { (void)overlay; }

  // Called by a control that leaves the window (destroyed, removed, or given
  // another host): the host must drop every pointer to it (hover, focus,
  // capture, timers, overlays, group membership).
  virtual void OnControlDetached(Control* control) = 0;
};

}  // namespace ui
