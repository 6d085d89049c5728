#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/WeakCallback.h"
#include "platform/window/WindowDelegate.h"
#include "platform/window/WindowTypes.h"
#include "skin/controls/ControlHost.h"
#include "skin/values/Geometry.h"

namespace platform {
class TooltipWindow;
}

namespace ui {

class Control;
class Box;

// Sees a window's messages before the window handles them, without
// consuming them (the shadow window follows its main window this way).
class MessageFilter {
 public:
  virtual void FilterMessage(platform::UINT message, platform::WPARAM wparam, platform::LPARAM lparam) = 0;

 protected:
  ~MessageFilter() = default;
};

// A toolkit window: the values its layout document configured, the tree of
// controls it shows, and the tables controls look things up in (names,
// classes, option groups).
//
// This part holds data only and works without a native window, which is how
// the layout tool and the global resource document use it. Native windows,
// painting and input build on top of it.
//
// Every method runs on the UI thread.
class Window : public ControlHost, public platform::WindowDelegate, public virtual base::SupportWeakCallback {
 public:
  using UINT = platform::UINT;
  using WPARAM = platform::WPARAM;
  using LPARAM = platform::LPARAM;
  using LRESULT = platform::LRESULT;
  using HWND = platform::WindowHandle;

  // How long the mouse rests before a tooltip shows, and its wrap width.
  static constexpr unsigned kHoverDelayMs = 400;
  static constexpr int kToolTipWidth = 300;
  // The close that follows the root's fade-out.
  static constexpr int kFadeCloseDelayMs = 300;
  // Native timer identifiers of control timers start here. Those below are
  // the window class's own (the game window's 1001), so that a control
  // timer never reaches a window's own handler or replaces its timer.
  static constexpr uintptr_t kFirstControlTimerId = 0x10000;

  // The shadow image used until "shadowimage" replaces it.
  static constexpr char16_t kDefaultShadowImage[] =
      u"file='../public/bk/bk_shadow.png' corner='30,30,30,30'";
  // Shadow margins until "shadowcorner" replaces them.
  static constexpr Rect kDefaultShadowCorner{14, 14, 14, 14};

  Window();
  ~Window() override;

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Native window ------------------------------------------------------------
  // Registers the class (GetWindowClassName, GetClassStyle) and creates the
  // native window; the creation message builds the content. Returns nothing
  // when the class cannot be registered or creation fails; in the latter
  // case this object has already deleted itself and must not be touched.
  HWND Create(HWND parent, const std::u16string& title, uint32_t style, uint32_t ex_style, bool layered = true,
              const Rect& rect = Rect{});
  HWND GetHWND() const { return hwnd_; }
  // Hides, or shows activated (|take_focus|) or without activation.
  void ShowWindow(bool show = true, bool take_focus = true);
  // Closes with a result code: after the root's fade on a compositing screen,
  // at once otherwise (see Close in the .cpp).
  void Close(int result = 1);
  // Centres over the owner, or over the monitor's work area, kept inside it.
  void CenterWindow();
  // Restores, shows and brings the window to the foreground.
  void ActiveWindow();
  void SetWindowTitle(const std::u16string& title);
  // Sets the window's rectangle (screen); grown by the shadow margins first
  // while the shadow is attached.
  void SetPos(const Rect& rect, UINT flags, HWND insert_after = nullptr);
  bool PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  bool IsMaximized() const;
  Rect GetWindowRect() const;
  Rect GetClientRect() const;
  void AddMessageFilter(MessageFilter* filter);
  void RemoveMessageFilter(MessageFilter* filter);
  // The tooltip popup while one was shown, for inspection.
  platform::TooltipWindow* GetToolTip() const { return tooltip_.get(); }

  // Native window hooks.
  virtual std::u16string GetWindowClassName() const { return {}; }
  virtual uint32_t GetClassStyle() const;
  // The style the window keeps after creation.
  virtual uint32_t GetStyle() const;
  // The message handler: sets |handled| to skip the rest of the handling.
  // Window's own handling dispatches input to the controls and paints.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled);
  // After the native window is gone (platform::WindowDelegate): deletes the
  // object.
  void OnFinalMessage(HWND hwnd) override;
  // Paints the content; the window clears first.
  virtual void PaintWindow(cairo_t* cr, const Rect& dirty);

  // Window hooks.
  // Skin folder and layout file of the window's document; the document path
  // is the resource path followed by the layout file.
  virtual std::u16string GetSkinFolder() const { return {}; }
  virtual std::u16string GetSkinFile() const { return {}; }
  // Makes a control for an element name the control table does not know.
  // The caller owns the result; nullptr skips the element.
  virtual Control* CreateControl(const std::u16string& element_name);

  // Whether the native window exists. Window root attributes of a layout are
  // applied only then; a window without one (the global resource document)
  // takes none. The layout tool marks its headless window as having one.
  bool HasSystemWindow() const { return has_system_window_; }
  void SetHasSystemWindow(bool has) { has_system_window_ = has; }

  // Values from the layout's "Window" root. Sizes are stored with the shadow
  // margins that were in effect when they were set.
  //
  // "size": width and height plus the current shadow margins.
  void SetInitSize(int cx, int cy);
  Size GetInitSize() const { return init_size_; }
  // "heightpercent": height from a fraction of the work area's height, width
  // kept, both limited by the non-zero minimum and maximum, margins added.
  void SetHeightPercent(double fraction);
  // "mininfo"/"maxinfo": 0 means no limit; a non-zero value gets the current
  // margins of its direction added.
  void SetMinInfo(int cx, int cy);
  Size GetMinInfo() const { return min_info_; }
  void SetMaxInfo(int cx, int cy);
  Size GetMaxInfo() const { return max_info_; }
  // "sizebox": widths of the sizing zones at each edge.
  void SetSizeBox(const Rect& rect) { size_box_ = ClampCoordinates(rect); }
  const Rect& GetSizeBox() const { return size_box_; }
  // "caption": left inset, top inset, right inset, bottom edge from the top.
  void SetCaptionRect(const Rect& rect) { caption_ = ClampCoordinates(rect); }
  const Rect& GetCaptionRect() const { return caption_; }
  // "roundcorner": the corner ellipse of the window region.
  void SetRoundCorner(int cx, int cy) { round_corner_ = ClampCoordinates(Size{cx, cy}); }
  Size GetRoundCorner() const { return round_corner_; }
  // "alphafixcorner" / "custom_shadow".
  void SetAlphaFixCorner(const Rect& rect) { alpha_fix_corner_ = ClampCoordinates(rect); }
  const Rect& GetAlphaFixCorner() const { return alpha_fix_corner_; }
  // "shadowattached".
  void SetShadowAttached(bool attached) { shadow_attached_ = attached; }
  bool IsShadowAttached() const { return shadow_attached_; }
  // "shadowimage"; also turns off the default-shadow extras.
  void SetShadowImage(const std::u16string& image);
  const std::u16string& GetShadowImage() const { return shadow_image_; }
  bool IsDefaultShadow() const { return default_shadow_; }
  // "shadowcorner": sets the current margins and the kept copy that a
  // maximised window returns to on restore.
  void SetShadowCorner(const Rect& margins);
  const Rect& GetShadowCorner() const { return shadow_corner_; }
  const Rect& GetShadowCornerGiven() const { return shadow_corner_given_; }
  // The margins sizes get added right now: the shadow margins while the
  // shadow is attached, otherwise none.
  Rect GetShadowMarginsInEffect() const;
  // The title ("textid"); the native window shows it when it has one.
  void SetTitle(const std::u16string& title) { title_ = title; }
  const std::u16string& GetTitle() const { return title_; }
  // Whether the native window is drawn as one per-pixel-alpha bitmap.
  void SetLayered(bool layered) { layered_ = layered; }
  bool IsLayered() const { return layered_; }

  // Height of the work area "heightpercent" measures against. The native
  // window asks its monitor; a window without one has no work area.
  virtual int GetWorkAreaHeight() const;

  // The skin folder with a "/" appended when it has no trailing separator.
  void SetResourcePath(const std::u16string& skin_folder);

  // The window's class table: "Class" elements of a "Window" document.
  // A later class of the same name replaces the earlier one.
  void AddClass(const std::u16string& name, const std::u16string& attributes);

  // The root control, owned by the window once attached.
  void SetRoot(std::unique_ptr<Control> root);
  Control* GetRoot() const { return root_.get(); }
  std::unique_ptr<Control> ReleaseRoot();

  // Named controls, for lookups and event receivers. The first control
  // registered under a name keeps it until it leaves the window.
  void AddNamedControl(const std::u16string& name, Control* control);

  // The current margins without touching the ones the layout gave
  // (maximising drops them to 0, restoring brings those back).
  void SetShadowCornerInEffect(const Rect& margins) { shadow_corner_ = ClampCoordinates(margins); }

  // ControlHost methods (headless answers; the native window refines them):
  void Invalidate(const Rect& rect) override;
  void NeedArrange() override;
  bool SetTimer(Control* control, int timer_id, int interval_ms) override;
  void KillTimer(Control* control, int timer_id) override;
  bool IsOnScreen() const override;
  void SetFocus(Control* control) override;
  Control* GetFocus() const override { return focus_; }
  void SetCapture(Control* control) override;
  void ReleaseCapture() override;
  Control* GetCapture() const override { return capture_; }
  Control* FindControl(const std::u16string& name) override;
  std::u16string GetWindowClass(const std::u16string& name) const override;
  std::u16string GetResourcePath() const override { return resource_path_; }
  void AddOptionToGroup(const std::u16string& group, Control* option) override;
  void RemoveOptionFromGroup(const std::u16string& group, Control* option) override;
  std::vector<Control*> GetOptionGroup(const std::u16string& group) const override;
  void OnControlDetached(Control* control) override;
  void SetCursor(CursorType cursor) override;
  std::u16string GetClipboardText() override;
  void SetClipboardText(const std::u16string& text) override;
  void SetImeCaretRect(const Rect& rect) override;
  void AddOverlay(Control* overlay) override;
  void RemoveOverlay(Control* overlay) override;

  // platform::WindowDelegate methods:
  LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool* handled) override;
  void OnWindowPaint(HWND hwnd, cairo_t* cr, const platform::Rect& dirty) override;

 protected:
  // Input dispatch to controls (WindowInput.cpp).
  Control* FindControlAt(Point point) const;
  void DispatchMouse(UINT message, WPARAM wparam, LPARAM lparam);
  void DispatchKey(UINT message, WPARAM wparam, LPARAM lparam);
  void OnMouseMove(Point point);
  void OnMouseLeave();
  void OnMouseHover(Point point);
  void OnSetCursor(bool* handled);
  void SetHover(Control* control, Point point);
  void HideToolTip();
  uintptr_t NextTimerId();
  void ArrangeRoot();
  // Forces the alpha of the content opaque where ordinary drawing left it
  // empty (see PaintWindow).
  void RepairAlpha(cairo_t* cr, const Rect& dirty);
  // Ends hover, press and capture and takes the focus from the controls.
  void ResetControlStates();
  // Drops the native side's pointers to a control that leaves the window.
  void DropNativeReferences(Control* control);

  bool arrange_needed() const { return arrange_needed_; }
  void set_arrange_needed(bool needed) { arrange_needed_ = needed; }

 private:
  bool has_system_window_ = false;
  bool layered_ = true;

  Size init_size_;
  Size min_info_;
  Size max_info_;
  Rect size_box_;
  Rect caption_;
  Size round_corner_;
  Rect alpha_fix_corner_;
  bool shadow_attached_ = true;
  std::u16string shadow_image_ = kDefaultShadowImage;
  bool default_shadow_ = true;
  Rect shadow_corner_ = kDefaultShadowCorner;
  Rect shadow_corner_given_ = kDefaultShadowCorner;
  std::u16string title_;

  std::u16string resource_path_;
  std::map<std::u16string, std::u16string> classes_;
  std::map<std::u16string, Control*> named_controls_;
  std::map<std::u16string, std::vector<Control*>> option_groups_;

  // Non-owning; cleared when the control leaves the window.
  Control* focus_ = nullptr;
  Control* capture_ = nullptr;
  bool arrange_needed_ = false;

  HWND hwnd_ = nullptr;
  std::vector<MessageFilter*> filters_;
  std::vector<Control*> overlays_;
  Control* hover_ = nullptr;
  Control* tooltip_control_ = nullptr;
  std::unique_ptr<platform::TooltipWindow> tooltip_;
  struct TimerKey {
    Control* control;
    int id;
  };
  std::map<uintptr_t, TimerKey> timers_;  // native timer id -> control timer
  uintptr_t next_timer_id_ = kFirstControlTimerId;

  // Declared last so that the tree goes first, while the tables its
  // controls report to on detaching still exist.
  std::unique_ptr<Control> root_;
};

}  // namespace ui
