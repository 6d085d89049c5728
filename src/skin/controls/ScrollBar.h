#pragma once

#include <algorithm>
#include <array>
#include <functional>

#include "skin/controls/Control.h"
#include "skin/controls/ImageSlot.h"

namespace ui {

// A scroll bar: two arrow buttons, a track with a rail and a thumb. The
// owner (a scrollable box) learns of user changes through its callback.
class ScrollBar : public Control {
 public:
  // Parts of the bar, also the order of their image attributes.
  enum Part { kButton1, kButton2, kThumb, kRail, kBackground, kPartCount };

  ScrollBar();

  std::u16string_view GetClassName() const override { return u"ScrollBar"; }
  void HandleEvent(const EventArgs& args) override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return value_; }
  // Clamped into 0..range.
  void SetScrollPos(int pos);
  // The length of the view the range scrolls (sizes the thumb).
  void SetPageSize(int page) { page_ = std::clamp(page, 0, kMaxPosition); }
  int GetLineSize() const { return line_size_; }
  bool IsAutoHide() const { return auto_hide_; }
  // The bar's thickness when it has no fixed size.
  static constexpr int kDefaultThickness = 10;

  // Called with the new position after a user change.
  void SetScrollCallback(std::function<void(int)> callback) { on_scroll_ = std::move(callback); }

  // Rectangles of the parts in window coordinates (empty when hidden).
  Rect PartRect(Part part) const;

 protected:
  static const AttributeTable<ScrollBar>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void PaintStateImage(cairo_t* cr) override;

 private:
  Rect TrackRect() const;
  int ThumbLength() const;
  void ScrollByUser(int pos);
  Part HitPart(Point point) const;

  bool horizontal_ = false;
  int line_size_ = 8;
  int thumb_min_length_ = 30;
  int range_ = 100;
  int value_ = 0;
  int page_ = 0;
  bool show_button1_ = true;
  bool show_button2_ = true;
  bool auto_hide_ = true;
  std::array<std::array<ImageSlot, kControlStateCount>, kPartCount> images_;
  std::function<void(int)> on_scroll_;

  Part pressed_part_ = kPartCount;
  int drag_offset_ = 0;
};

}  // namespace ui
