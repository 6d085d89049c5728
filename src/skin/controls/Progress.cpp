#include "skin/controls/Progress.h"

#include "skin/resources/GlobalManager.h"

namespace ui {

Progress::Progress() {
  label_.style().hor_align = HorAlign::kCenter;
  label_.style().ver_align = VerAlign::kCenter;
  label_.style().single_line = true;
}

void Progress::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name == u"hor") {
    SetHorizontal(ReadBool(value));
  } else if (name == u"min") {
    SetMinValue(ReadInt(value));
  } else if (name == u"max") {
    SetMaxValue(ReadInt(value));
  } else if (name == u"value") {
    SetValue(ReadInt(value));
  } else if (name == u"progressimage") {
    progress_image_.SetDescription(value);
    Invalidate();
  } else if (name == u"isstretchfore") {
    stretch_fore_ = ReadBool(value);
    Invalidate();
  } else if (name == u"progresscolor") {
    const size_t start = value.find_first_not_of(u" \t\r\n");
    progress_color_ = start == std::u16string::npos ? std::u16string() : value.substr(start);
    Invalidate();
  } else {
    Label::SetAttribute(name, value);
  }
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
  if (value_ == value) return;
  value_ = value;
  Invalidate();
}

ProgressRange Progress::GetRange() const { return NormalizeProgressRange(min_, max_, value_); }

Rect Progress::FillRect() const {
  const Rect bar = BarRect();
  Rect fill = ProgressFillRect(bar.Width(), bar.Height(), horizontal_, GetRange());
  fill.Offset(bar.left, bar.top);
  return fill;
}

void Progress::PaintStateImage(cairo_t* cr) {
  Label::PaintStateImage(cr);
  const Rect fill = FillRect();
  if (fill.IsEmpty()) return;
  if (!progress_color_.empty()) render::FillRect(cr, fill, GlobalManager::ResolveColor(progress_color_));
  if (progress_image_.IsEmpty()) return;
  // Image parts are placed relative to the control.
  Rect relative = fill;
  relative.Offset(-rect_.left, -rect_.top);
  DrawImage(cr, progress_image_,
            stretch_fore_ ? MakeDestModifier(relative) : MakeDestSourceModifier(relative));
}

}  // namespace ui
