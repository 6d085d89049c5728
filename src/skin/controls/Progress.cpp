/*
 * Paints a bar whose filled part follows a value between two limits, on top of what the label
 * paints. Setters only store their input and ask for a repaint; the limits and the value are
 * reconciled in GetRange at painting time, so they may be set in any order.
 */
#include "skin/controls/Progress.h"

#include "skin/resources/GlobalManager.h"

namespace ui {

Progress::Progress() {
  label_.style().hor_align = HorAlign::kCenter;
  label_.style().ver_align = VerAlign::kCenter;
  label_.style().single_line = true;
}

const AttributeTable<Progress>& Progress::Attributes() {
  static const AttributeTable<Progress> table = [] {
    AttributeTable<Progress> t(Label::Attributes());
    using Value = const std::u16string&;
    t.Add(u"hor", [](Progress& c, Value v) { c.SetHorizontal(ReadBool(v)); });
    t.Add(u"min", [](Progress& c, Value v) { c.SetMinValue(ReadInt(v)); });
    t.Add(u"max", [](Progress& c, Value v) { c.SetMaxValue(ReadInt(v)); });
    t.Add(u"value", [](Progress& c, Value v) { c.SetValue(ReadInt(v)); });
    t.Add(u"progressimage", [](Progress& c, Value v) {
      c.progress_image_.SetDescription(v);
      c.Invalidate();
    });
    t.Add(u"isstretchfore", [](Progress& c, Value v) {
      c.stretch_fore_ = ReadBool(v);
      c.Invalidate();
    });
    t.Add(u"progresscolor", [](Progress& c, Value v) {
      // Only leading white space is dropped. A blank value becomes empty, which turns the colour
      // fill off.
      const size_t start = v.find_first_not_of(u" \t\r\n");
      c.progress_color_ = start == std::u16string::npos ? std::u16string() : v.substr(start);
      c.Invalidate();
    });
    return t;
  }();
  return table;
}

void Progress::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  Invalidate();
}

// The range and the value are held like positions, so that their
// differences (fill lengths, slider steps) never overflow.
void Progress::SetMinValue(int min) {
  min_ = ClampPosition(min);
  Invalidate();
}

void Progress::SetMaxValue(int max) {
  max_ = ClampPosition(max);
  Invalidate();
}

void Progress::SetValue(int value) {
  value = ClampPosition(value);
  // Compared after clamping, so repeating a value beyond the limit causes no repaint either.
  if (value_ == value) return;
  value_ = value;
  Invalidate();
}

ProgressRange Progress::GetRange() const { return NormalizeProgressRange(min_, max_, value_); }

Rect Progress::FillRect() const {
  const Rect bar = BarRect();
  Rect fill = ProgressFillRect(bar.Width(), bar.Height(), horizontal_, GetRange());
  // The fill is computed for a bar at the origin and then moved: {0, 0, 50, 10} in a bar at 10, 20
  // becomes {10, 20, 60, 30}.
  fill.Offset(bar.left, bar.top);
  return fill;
}

void Progress::PaintStateImage(cairo_t* cr) {
  Label::PaintStateImage(cr);
  const Rect fill = FillRect();
  if (fill.IsEmpty()) return;
  // The colour goes first, so that the image lies over it. The render prefix is needed because the
  // member FillRect hides the function.
  if (!progress_color_.empty()) render::FillRect(cr, fill, GlobalManager::ResolveColor(progress_color_));
  if (progress_image_.IsEmpty()) return;
  // Image parts are placed relative to the control.
  Rect relative = fill;
  relative.Offset(-rect_.left, -rect_.top);
  DrawImage(cr, progress_image_,
            stretch_fore_ ? MakeDestModifier(relative) : MakeDestSourceModifier(relative));
}

}  // namespace ui
