#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/WeakCallback.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFades.h"
#include "skin/controls/ControlHost.h"
#include "skin/controls/EventArgs.h"
#include "skin/values/Geometry.h"
#include "skin/values/ValueReader.h"

namespace ui {

class Box;
class ImageSlot;
struct ControlImages;

// ControlState, kControlStateCount, HorAlign, VerAlign and CursorType come
// with the value readers.

// A subscriber answers false to stop the remaining subscribers and the bubbling.
using EventCallback = std::function<bool(const EventArgs&)>;

// The base of every control: geometry and its limits, state, colours,
// borders, images, tooltip, events, painting and default input behaviour.
//
// Coordinates are window client coordinates. Parents own children; the host
// pointer is non-owning. All methods run on the UI thread.
class Control : public base::SupportWeakCallback {
 public:
  // Length values of "width"/"height".
  static constexpr int kStretch = kLengthStretch;
  static constexpr int kAuto = kLengthAuto;
  static constexpr int kDefaultMaxLength = 9999999;

  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name of the control table ("Control", "Label", "HBox", ...).
  virtual std::u16string_view GetClassName() const { return u"Control"; }
  // This control as a container, or null for leaf controls.
  virtual Box* AsBox() { return nullptr; }
  // Whether a press on this control inside a window's caption area is the
  // control's own (buttons, text input) rather than the start of a drag.
  virtual bool TakesCaptionPress() const { return false; }

  const std::u16string& GetName() const { return name_; }
  void SetName(const std::u16string& name) { name_ = name; }
  Box* GetParent() const { return parent_; }
  ControlHost* GetHost() const { return host_; }
  // Binds the control (and, for containers, its children) to a window; null
  // detaches. The old host is told through OnControlDetached.
  virtual void SetHost(ControlHost* host);

  // Attributes ------------------------------------------------------------
  // Applies one layout attribute; names no class in the chain owns are ignored.
  void SetAttribute(const std::u16string& name, const std::u16string& value);
  // Applies an attribute list (name="value" pairs separated by one space).
  void ApplyAttributeList(const std::u16string& list);
  // Applies the lists of the named classes, global table first, then the
  // window's. Within one expansion (the lists a class pulls in, and theirs)
  // each class applies once; lists nest at most kMaxClassDepth deep.
  void ApplyClasses(const std::u16string& class_names);
  static constexpr int kMaxClassDepth = 16;

  // Told of every attribute name no class in the chain owns (the layout
  // tool lists them); none by default. UI thread only.
  using UnknownAttributeObserver = std::function<void(const Control& control, const std::u16string& name)>;
  static void SetUnknownAttributeObserver(UnknownAttributeObserver observer);

  // Geometry --------------------------------------------------------------
  // The arranged rectangle.
  const Rect& GetPos() const { return rect_; }
  // Places the control; containers arrange their children inside.
  virtual void SetPos(const Rect& rect);
  // Arranges again at the current position (after a change of content).
  void Arrange();

  int GetFixedWidth() const { return fixed_width_; }
  int GetFixedHeight() const { return fixed_height_; }
  // Lengths: >= 0 pixels, kStretch or kAuto; other negative values are ignored.
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  int GetMinWidth() const { return min_width_; }
  int GetMinHeight() const { return min_height_; }
  int GetMaxWidth() const { return max_width_; }
  int GetMaxHeight() const { return max_height_; }
  void SetMinWidth(int width);
  void SetMinHeight(int height);
  void SetMaxWidth(int width);
  void SetMaxHeight(int height);
  int ClampWidth(int width) const;
  int ClampHeight(int height) const;
  const Rect& GetMargin() const { return margin_; }
  void SetMargin(const Rect& margin);
  HorAlign GetHorAlign() const { return hor_align_; }
  VerAlign GetVerAlign() const { return ver_align_; }
  void SetHorAlign(HorAlign align) { hor_align_ = align; }
  void SetVerAlign(VerAlign align) { ver_align_ = align; }
  bool IsFloat() const { return float_; }
  void SetFloat(bool value);

  // The size the control asks for when offered |available|: fixed lengths as
  // they are, kAuto resolved through EstimateContentSize, kStretch kept.
  virtual Size EstimateSize(Size available);
  // The size of the content alone, for "auto" lengths.
  virtual Size EstimateContentSize(Size available);

  // Visibility and input ---------------------------------------------------
  bool IsVisible() const { return visible_; }
  // Shows or hides at once (a running fade ends).
  virtual void SetVisible(bool visible);
  // Shows or hides through the animations the "fade..." attributes switch on
  // (opacity, width, height, sliding in); at once when none is on or the
  // window is not on screen. A hiding control stays visible until its fade
  // has run.
  void SetFadeVisible(bool visible);
  // Visible itself and through every ancestor.
  bool IsVisibleInTree() const;
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  bool IsMouseEnabled() const { return mouse_enabled_; }
  void SetMouseEnabled(bool enabled) { mouse_enabled_ = enabled; }
  bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  void SetKeyboardEnabled(bool enabled) { keyboard_enabled_ = enabled; }
  bool IsReceivePointer() const { return receive_pointer_; }
  bool IsContextMenuEnabled() const { return context_menu_; }
  bool IsFocusable() const { return focusable_ && enabled_ && keyboard_enabled_; }
  void SetNoFocus() { focusable_ = false; }
  bool IsFocused() const { return focused_; }
  // Asks the host for the keyboard focus.
  void SetFocus();

  ControlState GetState() const { return state_; }
  void SetState(ControlState state);
  uint8_t GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha);
  CursorType GetCursor() const { return cursor_; }
  void SetCursor(CursorType cursor) { cursor_ = cursor; }
  Point GetRenderOffset() const { return render_offset_; }
  void SetRenderOffset(Point offset);
  bool IsCacheEnabled() const { return cache_; }

  // Appearance (colour names, looked up when painting) ----------------------
  void SetBkColor(const std::u16string& name);
  const std::u16string& GetBkColor() const { return bk_color_; }
  void SetBkColor1(const std::u16string& name);
  void SetStateColor(ControlState state, const std::u16string& name);
  const std::u16string& GetStateColor(ControlState state) const;
  void SetBorderColor(const std::u16string& name);
  void SetBorderSize(int size);
  void SetBorderSizes(const Rect& sizes);
  int GetBorderSize() const { return border_size_; }
  const Rect& GetBorderSizes() const { return border_sides_; }
  void SetBorderRound(Size round);
  // Image descriptions; an empty text removes the image.
  void SetBkImage(const std::u16string& description);
  void SetStateImage(ControlState state, const std::u16string& description);
  void SetForeStateImage(ControlState state, const std::u16string& description);
  std::u16string GetBkImage() const;
  std::u16string GetStateImage(ControlState state) const;

  // Text: empty for plain controls; text controls override.
  virtual std::u16string GetText() const { return {}; }
  virtual void SetText(const std::u16string& text) { (void)text; }

  // The tooltip with "<n>" turned into line breaks; the id's text when the
  // literal tooltip is empty.
  std::u16string GetToolTipText() const;
  void SetToolTipText(const std::u16string& text);
  void SetToolTipTextId(const std::u16string& id);
  const std::u16string& GetDataId() const { return data_id_; }
  void SetDataId(const std::u16string& id) { data_id_ = id; }
  // A free value for code (the windows' own bookkeeping).
  uintptr_t GetUserData() const { return user_data_; }
  void SetUserData(uintptr_t data) { user_data_ = data; }

  // Events ------------------------------------------------------------------
  // Subscribers of events this control raises; kAll receives every event.
  void AttachEvent(EventType type, EventCallback callback);
  // Subscribers of events raised by this control or any control inside it.
  void AttachBubbledEvent(EventType type, EventCallback callback);
  void DetachEvent(EventType type);
  // Layout reaction: when |type| fires (bubbled: also inside this control),
  // finds |receiver| ("./name" among descendants, else in the window) and
  // applies |attribute_list| to it. Reactions let processing continue.
  void AttachEventReaction(EventType type, const std::u16string& receiver,
                           const std::u16string& attribute_list, bool bubbled);
  // Raises an event to this control's subscribers, then to the bubbled
  // subscribers of every ancestor. False when a subscriber stopped it or the
  // control was destroyed meanwhile.
  bool RaiseEvent(EventArgs args);
  bool RaiseEvent(EventType type, intptr_t w_param = 0, intptr_t l_param = 0);

  // Input from the window's dispatch: mouse, keys, focus, cursor requests.
  virtual void HandleEvent(const EventArgs& args);
  // A host timer set for this control fired.
  virtual void OnTimer(int timer_id);

  // Finding -------------------------------------------------------------------
  // This control or a descendant with |name|, or null.
  virtual Control* FindControl(std::u16string_view name);
  // The innermost visible control under |point| that takes the mouse, or null.
  virtual Control* FindControlAt(Point point);

  // Painting ------------------------------------------------------------------
  // Paints the control and its children into |cr| (window coordinates),
  // skipping what lies outside |dirty|.
  void Paint(cairo_t* cr, const Rect& dirty);
  // Asks the host to repaint this control's rectangle.
  void Invalidate();
  void NeedParentArrange();

  // Timer ids of the base classes; derived classes use their own above
  // kFirstUserTimerId.
  static constexpr int kAnimationTimerId = 1;
  static constexpr int kCaretTimerId = 2;
  static constexpr int kFadeTimerId = 3;
  static constexpr int kFirstUserTimerId = 100;

 protected:
  friend class Box;

  // The attribute setters of this class; derived classes chain theirs to it.
  static const AttributeTable<Control>& Attributes();
  // Applies one attribute through the table of the control's class; false
  // when no class in the chain owns |name|. Classes with a table override it.
  virtual bool ApplyAttribute(const std::u16string& name, const std::u16string& value);

  // Painting stages in order; containers paint their children between the
  // text and the fore image.
  virtual void PaintBkColor(cairo_t* cr);
  virtual void PaintBkImage(cairo_t* cr);
  virtual void PaintStateColor(cairo_t* cr);
  virtual void PaintStateImage(cairo_t* cr);
  virtual void PaintText(cairo_t* cr) { (void)cr; }
  virtual void PaintChildren(cairo_t* cr, const Rect& dirty) { (void)cr; (void)dirty; }
  virtual void PaintForeImage(cairo_t* cr);
  virtual void PaintBorder(cairo_t* cr);

  // Draws |slot| in the control's rectangle; |modifier| is an image
  // description applied on top for this drawing (dest='...' source='...').
  // False when nothing was drawn.
  bool DrawImage(cairo_t* cr, ImageSlot& slot, const std::u16string& modifier = {});
  ImageSlot* StateImageSlot(ControlState state);
  ImageSlot* ForeStateImageSlot(ControlState state);
  // The state used to pick colours and images (disabled when not enabled).
  ControlState PaintState() const;

  // A click completed on the control (button released over it).
  virtual void Activate() {}
  // Scrolls for a wheel event; false when this control does not scroll.
  virtual bool ScrollByWheel(const EventArgs& args) { (void)args; return false; }
  // Called after the host changed (attached or detached).
  virtual void OnHostChanged() {}

  void set_parent(Box* parent) { parent_ = parent; }
  Rect rect_;

 private:
  struct Subscription {
    EventType type;
    EventCallback callback;
  };
  static bool Dispatch(const std::vector<Subscription>& subs, const EventArgs& args,
                       const std::weak_ptr<base::WeakFlag>& alive);
  void RunReaction(const std::u16string& receiver, const std::u16string& list);
  void StartBkAnimation();
  void AdvanceBkAnimation();
  ControlImages& Images();
  ControlFades& Fades();
  void RunFades();
  void StepFades();
  void FinishFades();
  // How far the hot highlight is lit while "fadehot" blends it, or a
  // negative value when the state colours and images apply as they are.
  double HotBlend() const;
  // Paints a stage's layer for the paint state, or while "fadehot" blends,
  // the normal layer and over it the hot layer as far as it is lit.
  template <typename PaintLayer>
  void PaintStateLayers(cairo_t* cr, PaintLayer paint_layer);
  void PaintContent(cairo_t* cr, const Rect& local_dirty);
  void HandleMouseEvent(const EventArgs& args);

  std::u16string name_;
  Box* parent_ = nullptr;
  ControlHost* host_ = nullptr;

  int fixed_width_ = kStretch;
  int fixed_height_ = kStretch;
  int min_width_ = -1;
  int min_height_ = -1;
  int max_width_ = kDefaultMaxLength;
  int max_height_ = kDefaultMaxLength;
  Rect margin_;
  HorAlign hor_align_ = HorAlign::kLeft;
  VerAlign ver_align_ = VerAlign::kTop;
  bool float_ = false;

  bool visible_ = true;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = true;
  bool receive_pointer_ = true;
  bool context_menu_ = false;
  bool focusable_ = true;
  bool focused_ = false;
  bool cache_ = false;
  FadeSwitches fade_switches_;
  bool animating_ = false;
  uint8_t alpha_ = 255;
  ControlState state_ = ControlState::kNormal;
  CursorType cursor_ = CursorType::kArrow;
  Point render_offset_;

  std::u16string bk_color_;
  std::u16string bk_color1_;
  std::u16string state_colors_[kControlStateCount];
  std::u16string border_color_;
  int border_size_ = 0;
  Rect border_sides_;
  Size border_round_;
  std::unique_ptr<ControlImages> images_;
  std::unique_ptr<ControlFades> fades_;

  std::u16string tooltip_text_;
  std::u16string tooltip_text_id_;
  std::u16string data_id_;
  uintptr_t user_data_ = 0;

  std::vector<Subscription> events_;
  std::vector<Subscription> bubbled_events_;
};

}  // namespace ui
