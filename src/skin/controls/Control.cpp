// ui::Control's geometry, visibility, state and appearance values. The
// attribute table, events, fades, images and painting have files of their
// own (ControlAttributes.cpp, ControlEvents.cpp, ControlFades.cpp,
// ControlImages.cpp, ControlPaint.cpp).
#include <algorithm>

#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/controls/ControlImages.h"
#include "skin/resources/GlobalManager.h"

namespace ui {
namespace {

int StateIndex(ControlState state) { return static_cast<int>(state); }

// Builds a new string rather than replacing in place (g++ 12 warns falsely
// about overlapping copies in basic_string::replace).
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  // Copies the stretch before each match, then the replacement, and continues after the match.
  // "a<n>b" appends "a", then the line break, moves start to 4 and finally appends "b". An empty
  // |from| would match without advancing and loop forever, so callers must pass some text.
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

}  // namespace

Control::Control() = default;

Control::~Control() {
  if (host_) host_->OnControlDetached(this);
}

void Control::SetHost(ControlHost* host) {
  // Setting the same host again must not end fades or call OnHostChanged.
  if (host_ == host) return;
  // The old host is told while host_ still points to it.
  if (host_) host_->OnControlDetached(this);
  host_ = host;
  animating_ = false;
  focused_ = false;
  // Timers end with the old host: the fades end where they were going.
  FinishFades();
  OnHostChanged();
}

// Geometry -----------------------------------------------------------------------

void Control::SetPos(const Rect& rect) {
  if (rect == rect_) return;
  // Invalidates both the old and the new rectangle, so the area the control leaves is repainted
  // too.
  Invalidate();
  rect_ = rect;
  Invalidate();
}

// The rectangle is unchanged, so this class's SetPos returns at once; the call has an effect
// through the SetPos of containers, which place their children.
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

// The maximum is applied last and wins over a larger minimum: with minimum 200 and maximum 100 the
// result is 100. A negative minimum, the default, means no lower limit.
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
  // A fixed length limits the offer for the other direction. Width 100 with automatic height,
  // offered 300 by 200, measures the content in 100 by 200; if that gives 80 by 40, the answer is
  // 100 by 40. A stretch length is returned as it is and measured with the full offer.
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
  // The background image is the only content a plain control has; without one, or when it cannot
  // be loaded, the size is empty.
  if (!images_ || images_->bk.IsEmpty()) return Size{};
  Image* image = images_->bk.Load(host_ ? host_->GetResourcePath() : std::u16string());
  if (!image) return Size{};
  return Size{image->Width(), image->Height()};
}

// Visibility, input and state ---------------------------------------------------------

void Control::SetVisible(bool visible) {
  // Done before the check for no change, because a control fading out still has visible_ set.
  // Showing it again must cancel the pending hide even though the flag already matches.
  if (fades_) {
    fades_->hide_at_end = false;
    fades_->shown.JumpTo(1.0);
  }
  if (visible_ == visible) return;
  // The repaint is requested while visible_ is true: before the change when hiding, after it when
  // showing.
  if (!visible) Invalidate();
  visible_ = visible;
  if (visible) Invalidate();
  // A hidden control must not keep receiving the keyboard.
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
  // Enabling always returns to the normal state; a hot or pressed state from before is not
  // restored.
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
  // Any state other than disabled also enables the control.
  if (!enabled_) enabled_ = true;
  if (state_ == state) return;
  // Made before the change, so that the hot look starts from the old state.
  if (fade_switches_.HasHotFade()) Fades();
  state_ = state;
  if (fade_switches_.HasHotFade() && (state == ControlState::kNormal || state == ControlState::kHot)) {
    // The highlight runs towards 1 for hot and 0 for normal. For other states, or without the hot
    // fade, existing fades jump straight to their end value.
    Fades().hot.Start(state == ControlState::kHot ? 1.0 : 0.0, FadeClockMs());
    RunFades();
  } else if (fades_) {
    fades_->hot.JumpTo(state == ControlState::kHot ? 1.0 : 0.0);
  }
  Invalidate();
}

void Control::SetAlpha(int alpha) {
  // Clamped before narrowing, since 256 would otherwise wrap to 0 and make the control fully
  // transparent.
  alpha_ = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  Invalidate();
}

void Control::SetRenderOffset(Point offset) {
  // Once for the place it is drawn now and once for the new one.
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
  // One size for all sides replaces any sizes set per side earlier. SetBorderSizes, in contrast,
  // leaves border_size_ as it was.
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

std::u16string Control::GetToolTipText() const {
  // The literal text wins over the id. Line breaks are put in on each read, so the stored text
  // keeps its "<n>" marks.
  std::u16string text = tooltip_text_.empty() ? GlobalManager::GetText(tooltip_text_id_) : tooltip_text_;
  return ReplaceAll(text, u"<n>", u"\n");
}

void Control::SetToolTipText(const std::u16string& text) { tooltip_text_ = text; }

void Control::SetToolTipTextId(const std::u16string& id) { tooltip_text_id_ = id; }

// Finding -------------------------------------------------------------------------------------

Control* Control::FindControl(std::u16string_view name) { return name_ == name ? this : nullptr; }

Control* Control::FindControlAt(Point point) {
  // A disabled control is still found, since only visibility, mouse input and the rectangle are
  // checked.
  if (!visible_ || !mouse_enabled_ || !rect_.Contains(point)) return nullptr;
  return this;
}

}  // namespace ui
