#include "skin/controls/Control.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>

#include "skin/controls/Box.h"
#include "skin/controls/FadeAnimation.h"
#include "skin/controls/ImageSlot.h"
#include "skin/controls/Render.h"
#include "skin/resources/GlobalManager.h"
#include "skin/values/AttributeList.h"

namespace ui {

// Images are rare on most controls; they live behind a pointer so that a
// plain control stays small.
struct ControlImages {
  ImageSlot bk;
  std::array<ImageSlot, kControlStateCount> state;
  std::array<ImageSlot, kControlStateCount> fore;
};

// The show/hide and hot-highlight motions of a control with fades switched on.
struct ControlFades {
  FadeAnimation shown;        // 0 hidden .. 1 fully shown
  FadeAnimation hot{0.0};     // 0 normal .. 1 fully hot
  bool hide_at_end = false;   // the control goes invisible when |shown| reaches 0
  bool timer = false;
};

namespace {

int StateIndex(ControlState state) { return static_cast<int>(state); }

// Indices of the fade switches, in the order of kFadeNames.
enum FadeSwitch {
  kFadeAlpha,
  kFadeHot,
  kFadeWidth,
  kFadeHeight,
  kFadeFromLeft,
  kFadeFromRight,
  kFadeFromTop,
  kFadeFromBottom,
};

constexpr int kFadeFrameMs = 16;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "normalcolor" -> kNormal for a name made of a state word and |suffix|.
bool StateFromPrefixedName(std::u16string_view name, std::u16string_view prefix, std::u16string_view suffix,
                           ControlState* state) {
  static constexpr std::pair<std::u16string_view, ControlState> kWords[] = {
      {u"normal", ControlState::kNormal},
      {u"hot", ControlState::kHot},
      {u"pushed", ControlState::kPushed},
      {u"disabled", ControlState::kDisabled}};
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::u16string_view word = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  for (const auto& [text, value] : kWords) {
    if (word == text) {
      *state = value;
      return true;
    }
  }
  return false;
}

// Builds a new string rather than replacing in place (g++ 12 warns falsely
// about overlapping copies in basic_string::replace).
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  std::u16string out;
  size_t start = 0;
  for (size_t pos = text.find(from); pos != std::u16string_view::npos; pos = text.find(from, start)) {
    out.append(text.substr(start, pos - start));
    out.append(to);
    start = pos + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// One control's expansion of its "class" attribute. Class lists may name
// classes themselves: each class is applied at most once per expansion, so a
// class naming itself ends and classes naming each other twice stay linear.
struct ClassExpansion {
  const Control* control;
  std::unordered_set<std::u16string> applied;
};
ClassExpansion* g_class_expansion = nullptr;
// Nested class lists being applied right now, over all controls (a list may
// style another control, as "dropbox" does).
int g_class_depth = 0;

Control::UnknownAttributeObserver& UnknownAttributes() {
  static Control::UnknownAttributeObserver observer;
  return observer;
}

constexpr std::u16string_view kFadeNames[] = {
    u"fadealpha",          u"fadehot",           u"fadewidth",
    u"fadeheight",         u"fadeinoutxfromleft", u"fadeinoutxfromright",
    u"fadeinoutyfromtop",  u"fadeinoutyfrombottom"};

}  // namespace

Control::Control() = default;

Control::~Control() {
  if (host_) host_->OnControlDetached(this);
}

void Control::SetHost(ControlHost* host) {
  if (host_ == host) return;
  if (host_) host_->OnControlDetached(this);
  host_ = host;
  animating_ = false;
  focused_ = false;
  // Timers end with the old host: the fades end where they were going.
  FinishFades();
  OnHostChanged();
}

// Attributes -------------------------------------------------------------------

void Control::SetAttribute(const std::u16string& name, const std::u16string& value) {
  ControlState state;
  if (name == u"class") {
    ApplyClasses(value);
  } else if (name == u"name") {
    SetName(value);
  } else if (name == u"width" || name == u"height") {
    if (const auto length = ReadLength(value)) {
      name == u"width" ? SetFixedWidth(*length) : SetFixedHeight(*length);
    }
  } else if (name == u"minwidth") {
    SetMinWidth(ReadInt(value));
  } else if (name == u"minheight") {
    SetMinHeight(ReadInt(value));
  } else if (name == u"maxwidth") {
    SetMaxWidth(ReadInt(value));
  } else if (name == u"maxheight") {
    SetMaxHeight(ReadInt(value));
  } else if (name == u"margin") {
    SetMargin(ReadRect(value));
  } else if (name == u"halign") {
    if (const auto align = ReadHorAlign(value)) SetHorAlign(*align);
  } else if (name == u"valign") {
    if (const auto align = ReadVerAlign(value)) SetVerAlign(*align);
  } else if (name == u"float") {
    SetFloat(ReadBool(value));
  } else if (name == u"visible") {
    SetVisible(ReadBool(value));
  } else if (name == u"fadevisible") {
    SetFadeVisible(ReadBool(value));
  } else if (name == u"enabled") {
    SetEnabled(ReadBool(value));
  } else if (name == u"mouse") {
    SetMouseEnabled(ReadBool(value));
  } else if (name == u"keyboard") {
    SetKeyboardEnabled(ReadBool(value));
  } else if (name == u"receivepointer") {
    receive_pointer_ = ReadBool(value);
  } else if (name == u"nofocus") {
    SetNoFocus();
  } else if (name == u"menu") {
    context_menu_ = ReadBool(value);
  } else if (name == u"cache") {
    cache_ = ReadBool(value);
  } else if (name == u"alpha") {
    SetAlpha(ReadInt(value));
  } else if (name == u"state") {
    if (const auto read = ReadControlState(value)) SetState(*read);
  } else if (name == u"cursortype") {
    if (const auto cursor = ReadCursorType(value)) SetCursor(*cursor);
  } else if (name == u"renderoffset") {
    SetRenderOffset(ReadPoint(value));
  } else if (name == u"bkcolor") {
    SetBkColor(value);
  } else if (name == u"bkcolor1") {
    SetBkColor1(value);
  } else if (StateFromPrefixedName(name, u"", u"color", &state)) {
    SetStateColor(state, value);
  } else if (name == u"bordercolor") {
    SetBorderColor(value);
  } else if (name == u"bordersize") {
    if (value.find(u',') == std::u16string::npos) {
      SetBorderSize(ReadInt(value));
    } else {
      SetBorderSizes(ReadRect(value));
    }
  } else if (name == u"leftbordersize") {
    SetBorderSizes(Rect{ReadInt(value), border_sides_.top, border_sides_.right, border_sides_.bottom});
  } else if (name == u"topbordersize") {
    SetBorderSizes(Rect{border_sides_.left, ReadInt(value), border_sides_.right, border_sides_.bottom});
  } else if (name == u"rightbordersize") {
    SetBorderSizes(Rect{border_sides_.left, border_sides_.top, ReadInt(value), border_sides_.bottom});
  } else if (name == u"bottombordersize") {
    SetBorderSizes(Rect{border_sides_.left, border_sides_.top, border_sides_.right, ReadInt(value)});
  } else if (name == u"borderround") {
    SetBorderRound(ReadSize(value));
  } else if (name == u"bkimage") {
    SetBkImage(value);
  } else if (StateFromPrefixedName(name, u"fore", u"image", &state)) {
    SetForeStateImage(state, value);
  } else if (StateFromPrefixedName(name, u"", u"image", &state)) {
    SetStateImage(state, value);
  } else if (name == u"tooltiptext") {
    SetToolTipText(value);
  } else if (name == u"tooltiptextid") {
    SetToolTipTextId(value);
  } else if (name == u"dataid") {
    SetDataId(value);
  } else {
    for (size_t i = 0; i < std::size(kFadeNames); ++i) {
      if (name == kFadeNames[i]) {
        fade_flags_[i] = ReadBool(value);
        return;
      }
    }
    if (UnknownAttributes()) UnknownAttributes()(*this, name);
  }
}

void Control::SetUnknownAttributeObserver(UnknownAttributeObserver observer) {
  UnknownAttributes() = std::move(observer);
}

void Control::ApplyAttributeList(const std::u16string& list) {
  for (const AttributePair& pair : ParseAttributeList(list)) SetAttribute(pair.name, pair.value);
}

void Control::ApplyClasses(const std::u16string& class_names) {
  if (g_class_depth >= kMaxClassDepth) return;
  ClassExpansion own{this, {}};
  ClassExpansion* const outer = g_class_expansion;
  ClassExpansion* expansion = outer && outer->control == this ? outer : &own;
  g_class_expansion = expansion;
  ++g_class_depth;
  for (std::u16string_view word : SplitWords(class_names)) {
    std::u16string name(word);
    if (!expansion->applied.insert(name).second) continue;
    std::u16string list = GlobalManager::GetClass(name);
    if (list.empty() && host_) list = host_->GetWindowClass(name);
    if (!list.empty()) ApplyAttributeList(list);
  }
  --g_class_depth;
  g_class_expansion = outer;
}

// Geometry -----------------------------------------------------------------------

void Control::SetPos(const Rect& rect) {
  if (rect == rect_) return;
  Invalidate();
  rect_ = rect;
  Invalidate();
}

void Control::Arrange() { SetPos(rect_); }

void Control::SetFixedWidth(int width) {
  if (width < 0 && width != kStretch && width != kAuto) return;
  width = ClampCoordinate(width);
  if (width == fixed_width_) return;
  fixed_width_ = width;
  NeedParentArrange();
}

void Control::SetFixedHeight(int height) {
  if (height < 0 && height != kStretch && height != kAuto) return;
  height = ClampCoordinate(height);
  if (height == fixed_height_) return;
  fixed_height_ = height;
  NeedParentArrange();
}

void Control::SetMinWidth(int width) {
  if (width < 0) return;
  min_width_ = ClampCoordinate(width);
  NeedParentArrange();
}

void Control::SetMinHeight(int height) {
  if (height < 0) return;
  min_height_ = ClampCoordinate(height);
  NeedParentArrange();
}

void Control::SetMaxWidth(int width) {
  max_width_ = ClampCoordinate(width);
  NeedParentArrange();
}

void Control::SetMaxHeight(int height) {
  max_height_ = ClampCoordinate(height);
  NeedParentArrange();
}

int Control::ClampWidth(int width) const {
  if (min_width_ >= 0 && width < min_width_) width = min_width_;
  if (width > max_width_) width = max_width_;
  return width;
}

int Control::ClampHeight(int height) const {
  if (min_height_ >= 0 && height < min_height_) height = min_height_;
  if (height > max_height_) height = max_height_;
  return height;
}

void Control::SetMargin(const Rect& margin) {
  margin_ = ClampCoordinates(margin);
  NeedParentArrange();
}

void Control::SetFloat(bool value) {
  float_ = value;
  NeedParentArrange();
}

Size Control::EstimateSize(Size available) {
  Size size{fixed_width_, fixed_height_};
  if (size.cx != kAuto && size.cy != kAuto) return size;
  Size offer = available;
  if (size.cx >= 0) offer.cx = size.cx;
  if (size.cy >= 0) offer.cy = size.cy;
  const Size content = ClampCoordinates(EstimateContentSize(offer));
  if (size.cx == kAuto) size.cx = content.cx;
  if (size.cy == kAuto) size.cy = content.cy;
  return size;
}

Size Control::EstimateContentSize(Size available) {
  (void)available;
  if (!images_ || images_->bk.IsEmpty()) return Size{};
  Image* image = images_->bk.Load(host_ ? host_->GetResourcePath() : std::u16string());
  if (!image) return Size{};
  return Size{image->Width(), image->Height()};
}

// Visibility, input and state ---------------------------------------------------------

void Control::SetVisible(bool visible) {
  if (fades_) {
    fades_->hide_at_end = false;
    fades_->shown.JumpTo(1.0);
  }
  if (visible_ == visible) return;
  if (!visible) Invalidate();
  visible_ = visible;
  if (visible) Invalidate();
  if (!visible && focused_ && host_) host_->SetFocus(nullptr);
  NeedParentArrange();
}

bool Control::IsVisibleInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  state_ = enabled ? ControlState::kNormal : ControlState::kDisabled;
  Invalidate();
}

void Control::SetFocus() {
  if (host_ && IsFocusable()) host_->SetFocus(this);
}

void Control::SetState(ControlState state) {
  if (state == ControlState::kDisabled) {
    SetEnabled(false);
    return;
  }
  if (!enabled_) enabled_ = true;
  if (state_ == state) return;
  // Made before the change, so that the hot look starts from the old state.
  if (HasHotFade()) Fades();
  state_ = state;
  if (HasHotFade() && (state == ControlState::kNormal || state == ControlState::kHot)) {
    Fades().hot.Start(state == ControlState::kHot ? 1.0 : 0.0, NowMs());
    RunFades();
  } else if (fades_) {
    fades_->hot.JumpTo(state == ControlState::kHot ? 1.0 : 0.0);
  }
  Invalidate();
}

// Fades ---------------------------------------------------------------------------------------

bool Control::HasShowFade() const {
  return fade_flags_[kFadeAlpha] || fade_flags_[kFadeWidth] || fade_flags_[kFadeHeight] ||
         fade_flags_[kFadeFromLeft] || fade_flags_[kFadeFromRight] || fade_flags_[kFadeFromTop] ||
         fade_flags_[kFadeFromBottom];
}

bool Control::HasHotFade() const { return fade_flags_[kFadeHot]; }

ControlFades& Control::Fades() {
  if (!fades_) {
    fades_ = std::make_unique<ControlFades>();
    fades_->hot.JumpTo(state_ == ControlState::kHot ? 1.0 : 0.0);
  }
  return *fades_;
}

void Control::SetFadeVisible(bool visible) {
  if (!HasShowFade() || !host_ || !host_->IsOnScreen()) {
    SetVisible(visible);
    return;
  }
  ControlFades& fades = Fades();
  if (visible) {
    // From where a fade-out had got to, or from nothing.
    const double from = visible_ ? fades.shown.Value() : 0.0;
    SetVisible(true);
    fades.shown.JumpTo(from);
    fades.shown.Start(1.0, NowMs());
  } else {
    if (!visible_) return;
    fades.hide_at_end = true;
    fades.shown.Start(0.0, NowMs());
  }
  RunFades();
}

void Control::RunFades() {
  if (!fades_ || fades_->timer || !host_) return;
  fades_->timer = host_->SetTimer(this, kFadeTimerId, kFadeFrameMs);
  if (!fades_->timer) FinishFades();
}

void Control::StepFades() {
  if (!fades_) return;
  const int64_t now = NowMs();
  const bool shown_moving = fades_->shown.Step(now);
  const bool hot_moving = fades_->hot.Step(now);
  Invalidate();
  if (shown_moving || hot_moving) return;
  if (host_) host_->KillTimer(this, kFadeTimerId);
  fades_->timer = false;
  if (fades_->hide_at_end) SetVisible(false);
}

void Control::FinishFades() {
  if (!fades_) return;
  fades_->timer = false;
  fades_->hot.JumpTo(fades_->hot.Target());
  const bool hide = fades_->hide_at_end;
  fades_->shown.JumpTo(fades_->shown.Target());
  if (hide) SetVisible(false);
}

double Control::HotBlend() const {
  if (!HasHotFade() || !enabled_) return -1.0;
  if (state_ != ControlState::kNormal && state_ != ControlState::kHot) return -1.0;
  if (!fades_) return state_ == ControlState::kHot ? 1.0 : 0.0;
  return fades_->hot.Value();
}

template <typename PaintLayer>
void Control::PaintBlended(cairo_t* cr, double hot, PaintLayer paint_layer) {
  if (hot < 1.0) paint_layer(ControlState::kNormal);
  if (hot <= 0.0) return;
  cairo_push_group(cr);
  paint_layer(ControlState::kHot);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, hot);
}

void Control::SetAlpha(int alpha) {
  alpha_ = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  Invalidate();
}

void Control::SetRenderOffset(Point offset) {
  Invalidate();
  render_offset_ = ClampCoordinates(offset);
  Invalidate();
}

ControlState Control::PaintState() const { return enabled_ ? state_ : ControlState::kDisabled; }

// Appearance -----------------------------------------------------------------------------

void Control::SetBkColor(const std::u16string& name) {
  bk_color_ = name;
  Invalidate();
}

void Control::SetBkColor1(const std::u16string& name) {
  bk_color1_ = name;
  Invalidate();
}

void Control::SetStateColor(ControlState state, const std::u16string& name) {
  state_colors_[StateIndex(state)] = name;
  Invalidate();
}

const std::u16string& Control::GetStateColor(ControlState state) const {
  return state_colors_[StateIndex(state)];
}

void Control::SetBorderColor(const std::u16string& name) {
  border_color_ = name;
  Invalidate();
}

void Control::SetBorderSize(int size) {
  border_size_ = std::clamp(size, 0, kMaxCoordinate);
  border_sides_ = Rect{};
  Invalidate();
}

void Control::SetBorderSizes(const Rect& sizes) {
  border_sides_ = ClampCoordinates(sizes);
  Invalidate();
}

void Control::SetBorderRound(Size round) {
  border_round_ = ClampCoordinates(round);
  Invalidate();
}

ControlImages& Control::Images() {
  if (!images_) images_ = std::make_unique<ControlImages>();
  return *images_;
}

void Control::SetBkImage(const std::u16string& description) {
  if (animating_ && host_) host_->KillTimer(this, kAnimationTimerId);
  animating_ = false;
  Images().bk.SetDescription(description);
  Invalidate();
}

void Control::SetStateImage(ControlState state, const std::u16string& description) {
  Images().state[StateIndex(state)].SetDescription(description);
  Invalidate();
}

void Control::SetForeStateImage(ControlState state, const std::u16string& description) {
  Images().fore[StateIndex(state)].SetDescription(description);
  Invalidate();
}

std::u16string Control::GetBkImage() const { return images_ ? images_->bk.GetDescription() : std::u16string(); }

std::u16string Control::GetStateImage(ControlState state) const {
  return images_ ? images_->state[StateIndex(state)].GetDescription() : std::u16string();
}

ImageSlot* Control::StateImageSlot(ControlState state) {
  return images_ ? &images_->state[StateIndex(state)] : nullptr;
}

ImageSlot* Control::ForeStateImageSlot(ControlState state) {
  return images_ ? &images_->fore[StateIndex(state)] : nullptr;
}

std::u16string Control::GetToolTipText() const {
  std::u16string text = tooltip_text_.empty() ? GlobalManager::GetText(tooltip_text_id_) : tooltip_text_;
  return ReplaceAll(text, u"<n>", u"\n");
}

void Control::SetToolTipText(const std::u16string& text) { tooltip_text_ = text; }

void Control::SetToolTipTextId(const std::u16string& id) { tooltip_text_id_ = id; }

// Events ------------------------------------------------------------------------------------

void Control::AttachEvent(EventType type, EventCallback callback) {
  events_.push_back(Subscription{type, std::move(callback)});
}

void Control::AttachBubbledEvent(EventType type, EventCallback callback) {
  bubbled_events_.push_back(Subscription{type, std::move(callback)});
}

void Control::DetachEvent(EventType type) {
  std::erase_if(events_, [type](const Subscription& s) { return s.type == type; });
}

void Control::AttachEventReaction(EventType type, const std::u16string& receiver,
                                  const std::u16string& attribute_list, bool bubbled) {
  // The reaction lives in this control's own table, so |this| outlives it.
  EventCallback reaction = [this, receiver, attribute_list](const EventArgs&) {
    RunReaction(receiver, attribute_list);
    return true;
  };
  bubbled ? AttachBubbledEvent(type, std::move(reaction)) : AttachEvent(type, std::move(reaction));
}

void Control::RunReaction(const std::u16string& receiver, const std::u16string& list) {
  Control* target = nullptr;
  if (receiver.starts_with(u"./") || receiver.starts_with(u".\\")) {
    const std::u16string_view name = std::u16string_view(receiver).substr(2);
    if (Box* box = AsBox()) {
      for (size_t i = 0; i < box->GetCount() && !target; ++i) target = box->GetItemAt(i)->FindControl(name);
    }
  } else if (host_) {
    target = host_->FindControl(receiver);
  }
  if (target) target->ApplyAttributeList(list);
}

bool Control::Dispatch(const std::vector<Subscription>& subs, const EventArgs& args,
                       const std::weak_ptr<base::WeakFlag>& alive) {
  // Copy first: a subscriber may subscribe more or destroy the control.
  std::vector<EventCallback> matching;
  for (const Subscription& s : subs) {
    if (s.type == args.type || s.type == EventType::kAll) matching.push_back(s.callback);
  }
  for (const EventCallback& callback : matching) {
    const bool go_on = callback(args);
    const auto flag = alive.lock();
    if (!flag || !flag->IsAlive() || !go_on) return false;
  }
  return true;
}

bool Control::RaiseEvent(EventArgs args) {
  if (!args.sender) args.sender = this;
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  if (!Dispatch(events_, args, alive)) return false;
  for (Control* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
    if (!Dispatch(ancestor->bubbled_events_, args, alive)) return false;
  }
  return true;
}

bool Control::RaiseEvent(EventType type, intptr_t w_param, intptr_t l_param) {
  EventArgs args;
  args.type = type;
  args.w_param = w_param;
  args.l_param = l_param;
  return RaiseEvent(std::move(args));
}

void Control::HandleEvent(const EventArgs& args) {
  switch (args.type) {
    case EventType::kMouseEnter:
    case EventType::kMouseLeave:
    case EventType::kMouseMove:
    case EventType::kButtonDown:
    case EventType::kDoubleClick:
    case EventType::kButtonUp:
    case EventType::kRButtonDown:
    case EventType::kRButtonUp:
      HandleMouseEvent(args);
      return;
    case EventType::kSetFocus:
    case EventType::kKillFocus:
      focused_ = args.type == EventType::kSetFocus;
      Invalidate();
      RaiseEvent(args);
      return;
    case EventType::kSetCursor:
      if (host_) host_->SetCursor(cursor_);
      RaiseEvent(args);
      return;
    case EventType::kScrollWheel: {
      const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
      if (!RaiseEvent(args) && alive.expired()) return;
      for (Control* c = this; c; c = c->parent_) {
        if (c->ScrollByWheel(args)) break;
      }
      return;
    }
    case EventType::kKeyDown:
    case EventType::kKeyUp:
    case EventType::kChar:
    case EventType::kSysKey:
      if (enabled_ && keyboard_enabled_) RaiseEvent(args);
      return;
    default:
      RaiseEvent(args);
  }
}

void Control::HandleMouseEvent(const EventArgs& args) {
  if (!enabled_ || !mouse_enabled_) {
    if (args.type == EventType::kButtonUp && host_ && host_->GetCapture() == this) host_->ReleaseCapture();
    return;
  }
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  switch (args.type) {
    case EventType::kMouseEnter:
      if (state_ == ControlState::kNormal) SetState(ControlState::kHot);
      break;
    case EventType::kMouseLeave:
      if (state_ == ControlState::kHot) SetState(ControlState::kNormal);
      break;
    case EventType::kButtonDown:
    case EventType::kDoubleClick:
      SetState(ControlState::kPushed);
      if (host_) host_->SetCapture(this);
      SetFocus();
      break;
    case EventType::kButtonUp: {
      if (host_ && host_->GetCapture() == this) host_->ReleaseCapture();
      if (state_ != ControlState::kPushed) break;
      const bool inside = rect_.Contains(args.mouse);
      SetState(inside ? ControlState::kHot : ControlState::kNormal);
      RaiseEvent(args);
      if (inside && !alive.expired()) Activate();
      return;
    }
    case EventType::kRButtonDown:
      if (!RaiseEvent(args) || !context_menu_) return;
      RaiseEvent(EventType::kMenu);
      return;
    default:
      break;
  }
  RaiseEvent(args);
}

void Control::OnTimer(int timer_id) {
  if (timer_id == kFadeTimerId) {
    StepFades();
    return;
  }
  if (timer_id != kAnimationTimerId || !images_) return;
  ImageSlot& bk = images_->bk;
  if (!bk.AdvanceFrame()) {
    if (host_) host_->KillTimer(this, kAnimationTimerId);
    animating_ = false;
    return;
  }
  Invalidate();
  if (host_ && bk.Loaded()) host_->SetTimer(this, kAnimationTimerId, std::max(20, bk.Loaded()->Delay(bk.frame())));
}

void Control::StartBkAnimation() {
  if (animating_ || !host_ || !images_) return;
  ImageSlot& bk = images_->bk;
  Image* image = bk.Loaded();
  if (!image || !image->IsAnimated() || bk.Attribute().playcount == 0) return;
  animating_ = host_->SetTimer(this, kAnimationTimerId, std::max(20, image->Delay(bk.frame())));
}

// Finding -------------------------------------------------------------------------------------

Control* Control::FindControl(std::u16string_view name) { return name_ == name ? this : nullptr; }

Control* Control::FindControlAt(Point point) {
  if (!visible_ || !mouse_enabled_ || !rect_.Contains(point)) return nullptr;
  return this;
}

// Painting ------------------------------------------------------------------------------------

void Control::Invalidate() {
  if (!host_ || rect_.IsEmpty()) return;
  Rect area = rect_;
  area.Offset(render_offset_.x, render_offset_.y);
  host_->Invalidate(area);
}

void Control::NeedParentArrange() {
  if (host_) host_->NeedArrange();
}

void Control::Paint(cairo_t* cr, const Rect& dirty) {
  if (!visible_ || alpha_ == 0) return;
  Rect area = rect_;
  area.Offset(render_offset_.x, render_offset_.y);
  if (area.Intersect(dirty).IsEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, render_offset_.x, render_offset_.y);
  Rect local_dirty = dirty;
  local_dirty.Offset(-render_offset_.x, -render_offset_.y);
  double opacity = alpha_ / 255.0;
  const double shown = fades_ ? fades_->shown.Value() : 1.0;
  if (shown < 1.0) {
    // A showing or hiding control: its width or height grows from the
    // top-left corner, it slides in from a side inside its own rectangle,
    // and its opacity follows.
    const int width = rect_.Width();
    const int height = rect_.Height();
    Rect clip = rect_;
    if (fade_flags_[kFadeWidth]) clip.right = clip.left + static_cast<int>(width * shown);
    if (fade_flags_[kFadeHeight]) clip.bottom = clip.top + static_cast<int>(height * shown);
    cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(cr);
    const double hidden = 1.0 - shown;
    double dx = 0.0;
    double dy = 0.0;
    if (fade_flags_[kFadeFromLeft]) dx = -hidden * width;
    if (fade_flags_[kFadeFromRight]) dx = hidden * width;
    if (fade_flags_[kFadeFromTop]) dy = -hidden * height;
    if (fade_flags_[kFadeFromBottom]) dy = hidden * height;
    cairo_translate(cr, dx, dy);
    local_dirty.Offset(-static_cast<int>(dx), -static_cast<int>(dy));
    if (fade_flags_[kFadeAlpha]) opacity *= shown;
  }
  if (opacity < 1.0) {
    cairo_push_group(cr);
    PaintContent(cr, local_dirty);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  } else {
    PaintContent(cr, local_dirty);
  }
  cairo_restore(cr);
}

void Control::PaintContent(cairo_t* cr, const Rect& local_dirty) {
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStateColor(cr);
  PaintStateImage(cr);
  PaintText(cr);
  PaintChildren(cr, local_dirty);
  PaintForeImage(cr);
  PaintBorder(cr);
}

void Control::PaintBkColor(cairo_t* cr) {
  if (bk_color_.empty()) return;
  const Color top = GlobalManager::ResolveColor(bk_color_);
  if (!bk_color1_.empty()) {
    const Color bottom = GlobalManager::ResolveColor(bk_color1_);
    if (top != 0 && bottom != 0) {
      render::FillGradient(cr, rect_, top, bottom, border_round_);
      return;
    }
  }
  render::FillRect(cr, rect_, top, border_round_);
}

void Control::PaintBkImage(cairo_t* cr) {
  if (!images_ || images_->bk.IsEmpty()) return;
  if (DrawImage(cr, images_->bk)) StartBkAnimation();
}

void Control::PaintStateColor(cairo_t* cr) {
  auto paint_layer = [this, cr](ControlState state) {
    const std::u16string& name = state_colors_[StateIndex(state)];
    if (!name.empty()) render::FillRect(cr, rect_, GlobalManager::ResolveColor(name), border_round_);
  };
  const double hot = HotBlend();
  if (hot >= 0.0) {
    PaintBlended(cr, hot, paint_layer);
  } else {
    paint_layer(PaintState());
  }
}

void Control::PaintStateImage(cairo_t* cr) {
  if (!images_) return;
  // A state without an image of its own shows the normal image.
  auto paint_layer = [this, cr](ControlState state) {
    if (!DrawImage(cr, images_->state[StateIndex(state)])) {
      DrawImage(cr, images_->state[StateIndex(ControlState::kNormal)]);
    }
  };
  const double hot = HotBlend();
  if (hot >= 0.0) {
    PaintBlended(cr, hot, paint_layer);
  } else {
    paint_layer(PaintState());
  }
}

void Control::PaintForeImage(cairo_t* cr) {
  if (!images_) return;
  if (!DrawImage(cr, images_->fore[StateIndex(PaintState())])) {
    DrawImage(cr, images_->fore[StateIndex(ControlState::kNormal)]);
  }
}

void Control::PaintBorder(cairo_t* cr) {
  if (border_color_.empty()) return;
  const Color color = GlobalManager::ResolveColor(border_color_);
  if (color == 0) return;
  const Rect& s = border_sides_;
  if (s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0) {
    const Rect& r = rect_;
    if (s.left > 0) render::FillRect(cr, Rect{r.left, r.top, r.left + s.left, r.bottom}, color);
    if (s.top > 0) render::FillRect(cr, Rect{r.left, r.top, r.right, r.top + s.top}, color);
    if (s.right > 0) render::FillRect(cr, Rect{r.right - s.right, r.top, r.right, r.bottom}, color);
    if (s.bottom > 0) render::FillRect(cr, Rect{r.left, r.bottom - s.bottom, r.right, r.bottom}, color);
    return;
  }
  render::DrawBorder(cr, rect_, border_size_, color, border_round_);
}

bool Control::DrawImage(cairo_t* cr, ImageSlot& slot, const std::u16string& modifier) {
  if (slot.IsEmpty()) return false;
  Image* image = slot.Load(host_ ? host_->GetResourcePath() : std::u16string());
  if (!image) return false;
  if (modifier.empty()) {
    render::DrawImage(cr, *image, slot.frame(), rect_, slot.Attribute());
  } else {
    ImageAttribute attribute = slot.Attribute();
    attribute.Modify(modifier);
    render::DrawImage(cr, *image, slot.frame(), rect_, attribute);
  }
  return true;
}

}  // namespace ui
