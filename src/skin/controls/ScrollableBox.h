#pragma once

#include <memory>

#include "skin/controls/Box.h"
#include "skin/controls/ScrollBar.h"

namespace ui {

// A container whose content may be larger than the box: it scrolls with
// the wheel and with optional scroll bars. Children are arranged at their
// scrolled positions, so hit testing and painting need no translation.
class ScrollableBox : public Box {
 public:
  explicit ScrollableBox(std::unique_ptr<Layout> layout = nullptr);
  ~ScrollableBox() override;

  void SetHost(ControlHost* host) override;
  void SetPos(const Rect& rect) override;
  Control* FindControlAt(Point point) override;

  Point GetScrollPos() const { return scroll_; }
  // Clamped into the scroll range; re-arranges and raises kScrollChange.
  void SetScrollPos(Point pos);
  // How far the content can scroll in each direction.
  Size GetScrollRange() const { return range_; }
  // The size the content needs (from the last arrangement).
  Size GetContentSize() const { return content_size_; }
  // The part of the box the content shows in.
  Rect GetViewRect() const;
  // Scrolls so that |rect| (window coordinates) lies inside the view.
  void EnsureVisible(const Rect& rect);

  ScrollBar* GetVerticalScrollBar() const { return vscrollbar_.get(); }
  ScrollBar* GetHorizontalScrollBar() const { return hscrollbar_.get(); }
  void EnableScrollBar(bool vertical, bool horizontal);
  int GetVerticalScrollUnit() const { return vscroll_unit_; }

 protected:
  static const AttributeTable<ScrollableBox>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  // The size the content needs inside a view of |view| pixels: what the
  // layout wants for the items, unless the box draws content of its own.
  virtual Size EstimateScrolledContent(const std::vector<Control*>& items, Size view);
  void PaintChildren(cairo_t* cr, const Rect& dirty) override;
  bool ScrollByWheel(const EventArgs& args) override;
  // Whether a bar with nothing to scroll still takes its place (rich edit).
  bool keep_disabled_bars_ = false;

 private:
  std::unique_ptr<ScrollBar> MakeBar(bool horizontal);
  void PlaceScrollBars();

  std::unique_ptr<ScrollBar> vscrollbar_;
  std::unique_ptr<ScrollBar> hscrollbar_;
  Point scroll_;
  Size range_;
  Size content_size_;
  Rect bar_padding_;
  int vscroll_unit_ = 30;
  int hscroll_unit_ = 30;
  bool bars_float_ = true;
  bool default_display_bars_ = true;
  bool hold_end_ = false;
};

}  // namespace ui
