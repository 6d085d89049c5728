#pragma once

#include "skin/controls/Progress.h"

namespace ui {

// A progress shown as a ring filling clockwise (or not) from the top, with
// an optional gradient and an indicator image at the current position.
class CircleProgress : public Progress {
 public:
  std::u16string_view GetClassName() const override { return u"CircleProgress"; }

  bool IsCircular() const { return circular_; }
  Color GetBackgroundColor() const { return bg_color_; }
  Color GetForegroundColor() const { return fg_color_; }
  Color GetGradientColor() const { return gradient_color_; }

 protected:
  static const AttributeTable<CircleProgress>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void PaintStateImage(cairo_t* cr) override;

 private:
  bool circular_ = true;
  int circle_width_ = 1;
  bool clockwise_ = true;
  // Looked up once, when set.
  Color bg_color_ = 0;
  Color fg_color_ = 0;
  Color gradient_color_ = 0;
  ImageSlot indicator_;
};

}  // namespace ui
