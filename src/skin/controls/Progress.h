#pragma once

#include "skin/controls/ImageSlot.h"
#include "skin/controls/Label.h"

namespace ui {

// A bar filled from "min" to "value" of "max", horizontally from the left or
// vertically from the bottom, with a colour and/or an image.
class Progress : public Label {
 public:
  Progress();

  std::u16string_view GetClassName() const override { return u"Progress"; }

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  int GetValue() const { return value_; }
  void SetMinValue(int min);
  void SetMaxValue(int max);
  // Stores the value as given (within ±kMaxPosition, as min and max);
  // painting clamps it into the range.
  virtual void SetValue(int value);
  // The range as painted: max raised above min, value clamped.
  ProgressRange GetRange() const;

 protected:
  static const AttributeTable<Progress>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void PaintStateImage(cairo_t* cr) override;
  // The bar's rectangle inside the control (sliders leave room for the thumb).
  virtual Rect BarRect() const { return rect_; }
  // The filled part, in window coordinates.
  Rect FillRect() const;

 private:
  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool stretch_fore_ = true;
  std::u16string progress_color_;
  ImageSlot progress_image_;
};

}  // namespace ui
