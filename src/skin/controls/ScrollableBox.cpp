/*
 * Scrolls content that is larger than its box by shifting the children's rectangles. SetPos does
 * the main work: it measures the content, derives the scroll range, clamps the position, arranges
 * the children at the shifted place and then updates the bars. The wheel, the bar callbacks and
 * EnsureVisible go through SetScrollPos, which runs SetPos again on the same rectangle. The bars
 * are owned here apart from the child items, so host changes, hit testing and painting have to
 * reach them explicitly.
 */
#include "skin/controls/ScrollableBox.h"

#include <algorithm>

namespace ui {
namespace {

// A negative fixed size selects the default thickness; 0 is taken as given.
int BarThickness(const ScrollBar* bar, bool horizontal) {
  const int fixed = horizontal ? bar->GetFixedHeight() : bar->GetFixedWidth();
  return fixed >= 0 ? fixed : ScrollBar::kDefaultThickness;
}

}  // namespace

ScrollableBox::ScrollableBox(std::unique_ptr<Layout> layout) : Box(std::move(layout)) {}

ScrollableBox::~ScrollableBox() = default;

const AttributeTable<ScrollableBox>& ScrollableBox::Attributes() {
  static const AttributeTable<ScrollableBox> table = [] {
    AttributeTable<ScrollableBox> t(Box::Attributes());
    using Value = const std::u16string&;
    // Every scroll attribute arranges the box again.
    t.AfterEach([](ScrollableBox& c) { c.NeedParentArrange(); });
    // Passes the other bar's present state along, since EnableScrollBar sets both bars at once and
    // would otherwise drop the other one.
    t.Add(u"vscrollbar", [](ScrollableBox& c, Value v) {
      c.EnableScrollBar(ReadBool(v), c.hscrollbar_ != nullptr);
    });
    t.Add(u"hscrollbar", [](ScrollableBox& c, Value v) {
      c.EnableScrollBar(c.vscrollbar_ != nullptr, ReadBool(v));
    });
    // The bar must exist before the style is applied through its pointer, so giving a style also
    // turns the bar on.
    t.Add(u"vscrollbarstyle", [](ScrollableBox& c, Value v) {
      c.EnableScrollBar(true, c.hscrollbar_ != nullptr);
      c.vscrollbar_->ApplyAttributeList(v);
    });
    t.Add(u"hscrollbarstyle", [](ScrollableBox& c, Value v) {
      c.EnableScrollBar(c.vscrollbar_ != nullptr, true);
      c.hscrollbar_->ApplyAttributeList(v);
    });
    t.Add(u"scrollbarpadding", [](ScrollableBox& c, Value v) { c.bar_padding_ = ClampCoordinates(ReadRect(v)); });
    t.Add(u"vscrollunit", [](ScrollableBox& c, Value v) { c.vscroll_unit_ = ClampCoordinate(ReadInt(v)); });
    t.Add(u"hscrollunit", [](ScrollableBox& c, Value v) { c.hscroll_unit_ = ClampCoordinate(ReadInt(v)); });
    t.Add(u"scrollbarfloat", [](ScrollableBox& c, Value v) { c.bars_float_ = ReadBool(v); });
    t.Add(u"defaultdisplayscrollbar", [](ScrollableBox& c, Value v) { c.default_display_bars_ = ReadBool(v); });
    t.Add(u"holdend", [](ScrollableBox& c, Value v) { c.hold_end_ = ReadBool(v); });
    return t;
  }();
  return table;
}

std::unique_ptr<ScrollBar> ScrollableBox::MakeBar(bool horizontal) {
  auto bar = std::make_unique<ScrollBar>();
  bar->SetHorizontal(horizontal);
  Adopt(bar.get());
  // A bar moves one axis; the other keeps the value scroll_ has when the callback runs, not when
  // the bar was made.
  bar->SetScrollCallback(ToWeakCallback([this, horizontal](int pos) {
    SetScrollPos(horizontal ? Point{pos, scroll_.y} : Point{scroll_.x, pos});
  }));
  return bar;
}

// A bar that stays on keeps its object and style; only a missing one is made. Turning a bar off
// destroys it, so pointers from the getters end there.
void ScrollableBox::EnableScrollBar(bool vertical, bool horizontal) {
  if (vertical && !vscrollbar_) vscrollbar_ = MakeBar(false);
  if (!vertical) vscrollbar_.reset();
  if (horizontal && !hscrollbar_) hscrollbar_ = MakeBar(true);
  if (!horizontal) hscrollbar_.reset();
  NeedParentArrange();
}

void ScrollableBox::SetHost(ControlHost* host) {
  Box::SetHost(host);
  if (vscrollbar_) vscrollbar_->SetHost(host);
  if (hscrollbar_) hscrollbar_->SetHost(host);
}

// Floating bars lie over the content and take no room. Otherwise a bar in use takes its thickness:
// a box 200 wide with a vertical bar of 10 leaves a view of 190. The result depends on range_, so
// it can change during SetPos.
Rect ScrollableBox::GetViewRect() const {
  Rect view = rect_;
  if (!bars_float_) {
    if (vscrollbar_ && (range_.cy > 0 || keep_disabled_bars_)) view.right -= BarThickness(vscrollbar_.get(), false);
    if (hscrollbar_ && (range_.cx > 0 || keep_disabled_bars_)) view.bottom -= BarThickness(hscrollbar_.get(), true);
  }
  return view;
}

void ScrollableBox::SetPos(const Rect& rect) {
  Control::SetPos(rect);
  // Must be read before range_ is replaced below. With hold_end_, a box at 200 of 200 whose
  // content grows by 50 moves on to 250 of 250.
  const bool at_end = range_.cy > 0 && scroll_.y >= range_.cy;
  Rect view = GetViewRect();
  const std::vector<Control*> items = ArrangedItems();
  const Size needed = ClampCoordinates(EstimateScrolledContent(items, Size{view.Width(), view.Height()}));
  // Vertical overflow always scrolls (the wheel works without a bar);
  // horizontal overflow only with a horizontal bar.
  content_size_ = Size{hscrollbar_ ? std::max(view.Width(), needed.cx) : view.Width(),
                       std::max(view.Height(), needed.cy)};
  // Not negative, as content_size_ is at least the view's size in both directions; the clamps
  // below need that.
  range_ = Size{content_size_.cx - view.Width(), content_size_.cy - view.Height()};
  if (hold_end_ && at_end) scroll_.y = range_.cy;
  scroll_.x = std::clamp(scroll_.x, 0, range_.cx);
  scroll_.y = std::clamp(scroll_.y, 0, range_.cy);
  view = GetViewRect();
  // With the view's top at 100 and scroll_.y at 30, the content starts at 70.
  GetLayout()->ArrangeChildren(items, Rect{view.left - scroll_.x, view.top - scroll_.y,
                                           view.left - scroll_.x + content_size_.cx,
                                           view.top - scroll_.y + content_size_.cy});
  PlaceScrollBars();
}

Size ScrollableBox::EstimateScrolledContent(const std::vector<Control*>& items, Size view) {
  return GetLayout()->EstimateSize(items, view);
}

void ScrollableBox::PlaceScrollBars() {
  const Rect& r = rect_;
  const Rect& p = bar_padding_;
  const Rect view = GetViewRect();
  if (vscrollbar_) {
    const int w = BarThickness(vscrollbar_.get(), false);
    // The range goes in before the position, because the bar clamps the position into its range.
    vscrollbar_->SetScrollRange(range_.cy);
    vscrollbar_->SetPageSize(view.Height());
    vscrollbar_->SetScrollPos(scroll_.y);
    vscrollbar_->SetEnabled(range_.cy > 0);
    vscrollbar_->SetPos(Rect{r.right - w - p.right, r.top + p.top, r.right - p.right, r.bottom - p.bottom});
  }
  if (hscrollbar_) {
    const int h = BarThickness(hscrollbar_.get(), true);
    hscrollbar_->SetScrollRange(range_.cx);
    hscrollbar_->SetPageSize(view.Width());
    hscrollbar_->SetScrollPos(scroll_.x);
    hscrollbar_->SetEnabled(range_.cx > 0);
    hscrollbar_->SetPos(Rect{r.left + p.left, r.bottom - h - p.bottom, r.right - p.right, r.bottom - p.bottom});
  }
}

// A position that is unchanged after clamping causes neither a new arrangement nor an event.
void ScrollableBox::SetScrollPos(Point pos) {
  pos.x = std::clamp(pos.x, 0, range_.cx);
  pos.y = std::clamp(pos.y, 0, range_.cy);
  if (pos == scroll_) return;
  const Point old = scroll_;
  scroll_ = pos;
  SetPos(rect_);
  Invalidate();
  // One event per call: if both axes moved, the vertical position is reported. The last argument
  // is 1 for vertical and 0 for horizontal.
  RaiseEvent(EventType::kScrollChange, old.y != pos.y ? pos.y : pos.x, old.y != pos.y ? 1 : 0);
}

void ScrollableBox::EnsureVisible(const Rect& target) {
  const Rect view = GetViewRect();
  Point pos = scroll_;
  // If the target sticks out at both ends, its top edge wins. A view of 0..100 and a target of
  // 120..140 add 40 to pos.y.
  if (target.top < view.top) pos.y -= view.top - target.top;
  else if (target.bottom > view.bottom) pos.y += target.bottom - view.bottom;
  if (target.left < view.left) pos.x -= view.left - target.left;
  else if (target.right > view.right) pos.x += target.right - view.right;
  SetScrollPos(pos);
}

bool ScrollableBox::ScrollByWheel(const EventArgs& args) {
  if (range_.cy <= 0) return false;
  // Positive notches move towards the top: one notch at a unit of 30 takes 100 to 70. The 64-bit
  // product cannot overflow before it is saturated.
  SetScrollPos(Point{scroll_.x, SaturatedInt(scroll_.y - int64_t{args.WheelNotches()} * vscroll_unit_)});
  return true;
}

Control* ScrollableBox::FindControlAt(Point point) {
  if (!IsVisible() || !rect_.Contains(point)) return nullptr;
  // Bars come first because they may float over children at the same point. One with nothing to
  // scroll is passed over.
  for (ScrollBar* bar : {vscrollbar_.get(), hscrollbar_.get()}) {
    if (bar && bar->GetScrollRange() > 0) {
      if (Control* hit = bar->FindControlAt(point)) return hit;
    }
  }
  return Box::FindControlAt(point);
}

void ScrollableBox::PaintChildren(cairo_t* cr, const Rect& dirty) {
  const Rect clip = GetViewRect().Intersect(dirty);
  if (!clip.IsEmpty()) {
    cairo_save(cr);
    // Scrolled children can reach outside the view, so they are clipped to it. The restore lifts
    // the clip before the bars are painted on top.
    cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(cr);
    for (Control* child : ArrangedItems()) child->Paint(cr, clip);
    cairo_restore(cr);
  }
  for (ScrollBar* bar : {vscrollbar_.get(), hscrollbar_.get()}) {
    if (bar && (bar->GetScrollRange() > 0 || keep_disabled_bars_)) bar->Paint(cr, dirty);
  }
}

}  // namespace ui
