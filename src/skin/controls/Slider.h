#pragma once

#include <array>

#include "skin/controls/Progress.h"

namespace ui {

// A progress bar with a thumb the user drags, clicks or steps with the
// wheel and the arrow keys. User changes raise kValueChange with the new
// value in w_param and the old one in l_param.
class Slider : public Progress {
 public:
  Slider();

  std::u16string_view GetClassName() const override { return u"Slider"; }
  void HandleEvent(const EventArgs& args) override;

  int GetStep() const { return step_; }
  Size GetThumbSize() const { return thumb_size_; }
  // The thumb's rectangle in window coordinates.
  Rect ThumbRect() const;
  // The value the slider takes for a point (clamped, rounded to the step).
  int ValueAtPoint(Point point) const;
  // Sets the value as the user would: clamped and stepped, raising kValueChange.
  void SetValueByUser(int value);

 protected:
  static const AttributeTable<Slider>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  Rect BarRect() const override;
  void PaintStateImage(cairo_t* cr) override;
  bool ScrollByWheel(const EventArgs& args) override;

 private:
  int Snap(int value) const;

  int step_ = 1;
  Size thumb_size_{10, 10};
  Rect bar_padding_;
  std::array<ImageSlot, kControlStateCount> thumb_images_;
  bool dragging_ = false;
};

}  // namespace ui
