/*
 * Turns mouse, wheel and key input into a value on a stepped scale and draws a thumb at that
 * value. Input ends in SetValueByUser, which snaps the value, stores it through Progress and
 * raises the change event. BarRect links both directions: ValueAtPoint maps a point to a value
 * along it, and ThumbRect places the thumb at the end of the fill.
 */
#include "skin/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "skin/resources/GlobalManager.h"

namespace ui {

Slider::Slider() = default;

const AttributeTable<Slider>& Slider::Attributes() {
  static const AttributeTable<Slider> table = [] {
    AttributeTable<Slider> t(Progress::Attributes());
    using Value = const std::u16string&;
    // Every slider attribute repaints.
    t.AfterEach([](Slider& c) { c.Invalidate(); });
    t.AddPerState(u"thumb", u"image", [](Slider& c, ControlState state, Value v) {
      c.thumb_images_[static_cast<int>(state)].SetDescription(v);
    });
    t.Add(u"step", [](Slider& c, Value v) { c.step_ = ClampPosition(ReadInt(v)); });
    t.Add(u"thumbsize", [](Slider& c, Value v) { c.thumb_size_ = ClampCoordinates(ReadSize(v)); });
    t.Add(u"progressbarpadding", [](Slider& c, Value v) { c.bar_padding_ = ClampCoordinates(ReadRect(v)); });
    return t;
  }();
  return table;
}

Rect Slider::BarRect() const {
  Rect bar = rect_;
  bar.Deflate(bar_padding_);
  return bar;
}

// The thumb is centred on the end of the fill: a fill ending at x 60 and a thumb 10 wide give
// 55..65. A vertical bar fills upwards, so an empty fill puts the thumb at the bar's bottom.
Rect Slider::ThumbRect() const {
  const Rect fill = FillRect();
  const Rect bar = BarRect();
  if (IsHorizontal()) {
    const int x = fill.right - thumb_size_.cx / 2;
    const int y = rect_.top + (rect_.Height() - thumb_size_.cy) / 2;
    return Rect{x, y, x + thumb_size_.cx, y + thumb_size_.cy};
  }
  const int x = rect_.left + (rect_.Width() - thumb_size_.cx) / 2;
  const int y = (fill.IsEmpty() ? bar.bottom : fill.top) - thumb_size_.cy / 2;
  return Rect{x, y, x + thumb_size_.cx, y + thumb_size_.cy};
}

// Steps count from range.min, not from 0. With 0..10 and a step of 4, 9 becomes 8, while 10 rounds
// up to 12 and is clamped back, so the maximum stays reachable.
int Slider::Snap(int value) const {
  const ProgressRange range = GetRange();
  value = std::clamp(value, range.min, range.max);
  if (step_ > 1) {
    const double steps = std::round(static_cast<double>(value - range.min) / step_);
    value = std::clamp(range.min + static_cast<int>(steps) * step_, range.min, range.max);
  }
  return value;
}

// For a bar from 20 to 120 and a range of 0..200, x 75 gives 0.55 and so 110 before snapping.
// Vertical bars measure from the bottom; a bar without length gives the minimum.
int Slider::ValueAtPoint(Point point) const {
  const ProgressRange range = GetRange();
  const Rect bar = BarRect();
  const int span = range.max - range.min;
  double fraction = 0;
  if (IsHorizontal()) {
    if (bar.Width() > 0) fraction = static_cast<double>(point.x - bar.left) / bar.Width();
  } else if (bar.Height() > 0) {
    fraction = static_cast<double>(bar.bottom - point.y) / bar.Height();
  }
  fraction = std::clamp(fraction, 0.0, 1.0);
  return Snap(range.min + static_cast<int>(std::lround(fraction * span)));
}

void Slider::SetValueByUser(int value) {
  const int old_value = GetValue();
  value = Snap(value);
  // Compared after snapping, so dragging within one step raises no event.
  if (value == old_value) return;
  SetValue(value);
  RaiseEvent(EventType::kValueChange, value, old_value);
}

void Slider::HandleEvent(const EventArgs& args) {
  if (IsEnabled() && IsMouseEnabled()) {
    if (args.type == EventType::kButtonDown) {
      dragging_ = true;
      SetValueByUser(ValueAtPoint(args.mouse));
    } else if (args.type == EventType::kMouseMove && dragging_) {
      SetValueByUser(ValueAtPoint(args.mouse));
    } else if (args.type == EventType::kButtonUp) {
      dragging_ = false;
    }
  }
  if (args.type == EventType::kKeyDown && IsEnabled()) {
    // A step of 0 or less still moves by 1.
    const int step = std::max(1, step_);
    if (args.key == keys::kLeft || args.key == keys::kDown) SetValueByUser(GetValue() - step);
    if (args.key == keys::kRight || args.key == keys::kUp) SetValueByUser(GetValue() + step);
    if (args.key == keys::kHome) SetValueByUser(GetRange().min);
    if (args.key == keys::kEnd) SetValueByUser(GetRange().max);
  }
  Progress::HandleEvent(args);
}

// Wheel turns are consumed while enabled, even if the value is already at its limit.
bool Slider::ScrollByWheel(const EventArgs& args) {
  if (!IsEnabled()) return false;
  SetValueByUser(SaturatedInt(int64_t{GetValue()} + int64_t{args.WheelNotches()} * std::max(1, step_)));
  return true;
}

void Slider::PaintStateImage(cairo_t* cr) {
  Progress::PaintStateImage(cr);
  const Rect thumb = ThumbRect();
  Rect relative = thumb;
  // The image modifier takes the thumb relative to the control, not in window coordinates.
  relative.Offset(-rect_.left, -rect_.top);
  const std::u16string modifier = MakeDestModifier(relative);
  // If the current state's image does not draw, the normal one is used.
  if (DrawImage(cr, thumb_images_[static_cast<int>(PaintState())], modifier)) return;
  DrawImage(cr, thumb_images_[static_cast<int>(ControlState::kNormal)], modifier);
}

}  // namespace ui
