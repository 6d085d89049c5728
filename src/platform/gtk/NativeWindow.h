#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/gtk/GObjectPtr.h"
#include "platform/window/WindowDelegate.h"
#include "platform/window/WindowTypes.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;
typedef union _GdkEvent GdkEvent;

namespace platform {

// An undecorated GTK top-level on X11, painted entirely by its delegate
// through Cairo, with Win32-shaped messages translated from GDK events.
//
// Inside it: a GtkOverlay whose main child is the drawing area the delegate
// paints, and over it a pass-through GtkFixed where child native views (the
// browser control's WebKitWebView) are placed at client rectangles.
//
// Lifetime: the object deletes itself (on the next loop turn) after
// DestroyWindow has destroyed the GTK window and told the delegate with
// WM_DESTROY, WM_NCDESTROY and OnFinalMessage. UI thread only, except
// PostMessage and IsWindow.
class NativeWindow {
 public:
  // Creates the window and sends WM_CREATE (lParam: the params) before
  // returning. A WM_CREATE answer of -1 destroys it again and the result is
  // nullptr; so is an unregistered class.
  static WindowHandle Create(WindowDelegate* delegate, const WindowCreateParams& params);

  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Child native views (engine layer). ContainerWidget() is the GtkFixed*
  // (as void*) that child views live in; AddChildView puts a GtkWidget* at
  // |rect| in client coordinates and shows it.
  void* ContainerWidget() const;
  void AddChildView(void* gtk_widget, const Rect& rect);
  void MoveChildView(void* gtk_widget, const Rect& rect);
  void SetChildViewVisible(void* gtk_widget, bool visible);
  void RemoveChildView(void* gtk_widget);
  // The GtkWindow* (as void*), for dialogs that want a transient parent.
  void* TopLevelWidget() const;

  // Messages. SendMessage runs the delegate and the default handling now.
  LRESULT SendMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Geometry, in screen coordinates; the client area is the whole window.
  Rect GetWindowRect() const { return rect_; }
  Rect GetClientRect() const { return Rect{0, 0, rect_.Width(), rect_.Height()}; }
  bool SetWindowPos(WindowHandle insert_after, int x, int y, int cx, int cy, UINT flags);
  bool ShowWindow(int command);  // previous visibility
  bool IsVisible() const { return visible_; }
  bool IsMinimized() const { return state_ == State::kMinimized; }
  bool IsMaximized() const { return state_ == State::kMaximized; }
  // The rectangle a restore returns to.
  Rect GetRestoreRect() const { return state_ == State::kNormal ? rect_ : restore_rect_; }
  // Asks the delegate for WM_GETMINMAXINFO again and applies the limits.
  void UpdateSizeLimits();

  // Activation and focus.
  bool IsActive() const { return active_; }
  void Activate();  // restores, shows and brings to the foreground
  void SetKeyboardFocus();
  void Enable(bool enabled);
  bool IsEnabled() const { return enabled_; }

  // Styles and texts.
  uint32_t GetStyle() const { return style_; }
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t GetExStyle() const { return ex_style_; }
  uint32_t GetClassStyle() const { return class_style_; }
  bool IsLayered() const { return (ex_style_ & WS_EX_LAYERED) != 0; }
  // True when the layered window really gets per-pixel alpha (RGBA visual
  // on a composited screen).
  bool HasAlphaChannel() const { return alpha_channel_; }
  void SetTitle(const std::u16string& title);
  const std::u16string& GetTitle() const { return title_; }
  const std::u16string& GetClassName() const { return class_name_; }
  WindowHandle GetOwner() const { return owner_; }
  void SetOpacity(int alpha);  // 0..255, whole window

  // Painting.
  void Invalidate(const Rect* rect);  // nullptr: everything
  // What the window shows as a PNG file, in device pixels.
  bool SaveImage(const std::u16string& path);

  // Timers: WM_TIMER with wParam |id| every |ms| until killed or destroyed.
  void SetTimer(uintptr_t id, unsigned ms);
  bool KillTimer(uintptr_t id);

  // Mouse.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return capture_; }
  // WM_MOUSEHOVER once the mouse has rested |ms| in the client area.
  void TrackMouseHover(unsigned ms);
  void SetCursor(Cursor cursor);
  // Input passes through to whatever lies below (shadow windows).
  void SetMouseTransparent(bool transparent);

  // Window shape: a rounded rectangle 0,0..width,height with corner ellipse
  // |ellipse_w| x |ellipse_h|; 0,0 removes the shape.
  void SetRoundRegion(int width, int height, int ellipse_w, int ellipse_h);
  bool HasRegion() const { return region_ != nullptr; }
  // Whether a client point lies inside the window shape (always true
  // without one).
  bool RegionContains(int x, int y) const;

  // Text input: the input method's candidate window follows this client rect.
  void SetImeCursorRect(const Rect& rect);

  // Destroys owned windows first, then this one.
  void Destroy();

 private:
  enum class State { kNormal, kMaximized, kMinimized };
  struct Drag {
    bool active = false;
    LRESULT hit = HTNOWHERE;
    int start_x = 0;
    int start_y = 0;
    Rect start_rect;
  };

  NativeWindow(WindowDelegate* delegate, const WindowCreateParams& params, uint32_t class_style);
  ~NativeWindow();
  static void DeleteSoon(NativeWindow* window);

  void BuildWidgets();
  void ConnectSignals();
  void ConnectImeSignals();
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  void HandleSysCommand(WPARAM command, LPARAM lparam);

  // Geometry.
  void ApplyGeometry(const Rect& rect, bool move, bool size);
  void NoteGeometry(const Rect& rect, bool from_system);
  void ApplyZOrder(WindowHandle insert_after);
  void RaiseOwnedWindows();
  void SetVisible(bool visible, bool activate);
  void Maximize();
  void Minimize();
  void Restore();
  // Takes the geometry of a state the toolkit manages itself (no window
  // manager) and reports the move and the size.
  void PlaceForState(const Rect& target, WPARAM size_kind);
  WPARAM SizeKind() const;
  MinMaxInfo QueryMinMax();
  Rect ClampToLimits(const Rect& rect) const;

  // Event translation (NativeWindowInput.cpp).
  bool OnButtonPress(GdkEvent* event);
  bool OnButtonRelease(GdkEvent* event);
  bool OnMotion(GdkEvent* event);
  bool OnLeave(GdkEvent* event);
  bool OnScroll(GdkEvent* event);
  // WM_PREVIEWKEYDOWN and WM_PREVIEWMOUSEWHEEL; true when the window
  // consumed the event.
  static void InstallEventPreview();
  static bool PreviewEvent(GdkEvent* event);
  void MarkPreviewTarget(bool mark);
  bool OnKey(GdkEvent* event, bool press);
  void OnImeCommit(const char* text);
  void OnConfigure(GdkEvent* event);
  void OnWindowState(GdkEvent* event);
  void OnActiveChanged();
  void OnDraw(cairo_t* cr);
  LRESULT HitTest(int client_x, int client_y);
  void UpdateCursorForHit(LRESULT hit);
  void BeginDrag(LRESULT hit, int root_x, int root_y);
  void ContinueDrag(int root_x, int root_y);
  void RestartHoverTimer();
  void CancelHoverTimer();
  bool IsDoubleClick(unsigned button, int x, int y, uint32_t time);

  static void Register(NativeWindow* window);
  static void Unregister(NativeWindow* window);

  WindowDelegate* delegate_;
  WindowHandle owner_;
  std::u16string class_name_;
  std::u16string title_;
  uint32_t class_style_;
  uint32_t style_;
  uint32_t ex_style_;

  GObjectPtr<GtkWidget> window_;
  GtkWidget* overlay_ = nullptr;       // owned by window_
  GtkWidget* drawing_area_ = nullptr;  // owned by overlay_
  GtkWidget* fixed_ = nullptr;         // owned by overlay_
  GObjectPtr<GtkIMContext> im_context_;
  bool alpha_channel_ = false;

  Rect rect_;
  Rect restore_rect_;
  std::deque<Rect> pending_geometry_;  // our requests the X server has not confirmed
  State state_ = State::kNormal;
  State state_before_minimize_ = State::kNormal;
  bool visible_ = false;
  bool shown_once_ = false;
  bool active_ = false;
  bool enabled_ = true;
  bool destroying_ = false;
  bool destroyed_ = false;
  bool mouse_transparent_ = false;
  MinMaxInfo limits_{};

  std::map<uintptr_t, unsigned> timers_;  // id -> GLib source
  unsigned hover_ms_ = 0;
  unsigned hover_source_ = 0;
  unsigned delete_source_ = 0;

  bool capture_ = false;
  bool mouse_inside_ = false;
  bool last_move_nonclient_ = false;
  bool button_down_ = false;
  LRESULT last_hit_ = HTNOWHERE;
  Drag drag_;
  struct {
    unsigned button = 0;
    int x = 0;
    int y = 0;
    uint32_t time = 0;
    bool was_double = false;
  } last_click_;
  Cursor cursor_ = Cursor::kArrow;
  cairo_region_t* region_ = nullptr;
  Point hover_point_;
  // The press that may start a move or resize.
  unsigned press_button_ = 0;
  uint32_t press_time_ = 0;

  friend struct NativeWindowSignals;
};

}  // namespace platform
