/*
 * Paints progress as a ring: an optional full background circle, an arc over it for the completed
 * part, and an indicator image at the arc's end. The range comes from Progress, while the
 * attribute table fills in the ring's width, direction and colours. With circular off, painting is
 * left entirely to Progress.
 */
#include "skin/controls/CircleProgress.h"

#include <algorithm>
#include <cmath>

#include "skin/resources/GlobalManager.h"

namespace ui {

const AttributeTable<CircleProgress>& CircleProgress::Attributes() {
  static const AttributeTable<CircleProgress> table = [] {
    AttributeTable<CircleProgress> t(Progress::Attributes());
    using Value = const std::u16string&;
    // Every circle attribute repaints.
    t.AfterEach([](CircleProgress& c) { c.Invalidate(); });
    t.Add(u"circular", [](CircleProgress& c, Value v) { c.circular_ = ReadBool(v); });
    t.Add(u"circlewidth", [](CircleProgress& c, Value v) { c.circle_width_ = ClampCoordinate(ReadInt(v)); });
    t.Add(u"indicator", [](CircleProgress& c, Value v) { c.indicator_.SetDescription(v); });
    t.Add(u"clockwise", [](CircleProgress& c, Value v) { c.clockwise_ = ReadBool(v); });
    t.Add(u"bgcolor", [](CircleProgress& c, Value v) { c.bg_color_ = GlobalManager::GetColor(v); });
    t.Add(u"fgcolor", [](CircleProgress& c, Value v) { c.fg_color_ = GlobalManager::GetColor(v); });
    t.Add(u"gradientcolor", [](CircleProgress& c, Value v) { c.gradient_color_ = GlobalManager::GetColor(v); });
    return t;
  }();
  return table;
}

void CircleProgress::PaintStateImage(cairo_t* cr) {
  if (!circular_) {
    Progress::PaintStateImage(cr);
    return;
  }
  // Calls Label directly, skipping Progress, so that the state images are painted without the
  // straight progress display.
  Label::PaintStateImage(cr);
  const ProgressRange range = GetRange();
  const double fraction = static_cast<double>(range.value - range.min) / (range.max - range.min);
  const int width = std::max(1, circle_width_);
  const double cx = rect_.left + rect_.Width() / 2.0;
  const double cy = rect_.top + rect_.Height() / 2.0;
  // A stroke is centred on its path, so half the width is taken off to keep the ring inside the
  // rectangle. A 100 by 80 control with width 10 gets radius 40 - 5 = 35. A ring wider than the
  // control ends at radius 0, not below.
  const double radius = std::max(0.0, std::min(rect_.Width(), rect_.Height()) / 2.0 - width / 2.0);
  // Cairo measures angles from the positive x axis, growing clockwise as y points down, so -pi/2
  // is the top. At a quarter done the sweep is pi/2: clockwise ends at 0, the right side, and the
  // other way ends at -pi, the left side.
  const double start = -M_PI / 2;
  const double sweep = 2 * M_PI * fraction;
  const double end = clockwise_ ? start + sweep : start - sweep;
  cairo_save(cr);
  cairo_set_line_width(cr, width);
  // Colour 0 means the part is not drawn, which is also the default of all three colours.
  if (bg_color_ != 0) {
    render::SetSourceColor(cr, bg_color_);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
  if (fg_color_ != 0 && fraction > 0) {
    cairo_pattern_t* gradient = nullptr;
    if (gradient_color_ != 0) {
      gradient = cairo_pattern_create_linear(rect_.left, rect_.top, rect_.right, rect_.bottom);
      for (auto [offset, c] : {std::pair{0.0, fg_color_}, std::pair{1.0, gradient_color_}}) {
        // The colour is packed with alpha in the top byte, then red, green and blue; cairo wants
        // each as 0 to 1.
        cairo_pattern_add_color_stop_rgba(gradient, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                          (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
      }
      cairo_set_source(cr, gradient);
    } else {
      render::SetSourceColor(cr, fg_color_);
    }
    clockwise_ ? cairo_arc(cr, cx, cy, radius, start, end) : cairo_arc_negative(cr, cx, cy, radius, start, end);
    cairo_stroke(cr);
    // cairo_set_source took its own reference, so only the one from creation is dropped here.
    if (gradient) cairo_pattern_destroy(gradient);
  }
  cairo_restore(cr);
  if (Image* image = indicator_.Load(GetHost() ? GetHost()->GetResourcePath() : std::u16string())) {
    // Centres the image on the arc's end, then subtracts the control's corner because the
    // destination is given relative to the control. It uses the end angle even at zero progress,
    // where the image sits at the top.
    const int x = static_cast<int>(cx + radius * std::cos(end)) - image->Width() / 2 - rect_.left;
    const int y = static_cast<int>(cy + radius * std::sin(end)) - image->Height() / 2 - rect_.top;
    DrawImage(cr, indicator_, MakeDestModifier(Rect{x, y, x + image->Width(), y + image->Height()}));
  }
}

}  // namespace ui
