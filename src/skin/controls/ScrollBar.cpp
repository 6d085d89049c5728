/*
 * Turns a position between 0 and range_ into the rectangles of a scroll bar, and mouse input back
 * into a position. The range is the distance that can be scrolled, so page plus range is the whole
 * content length. Part rectangles are not stored but derived from rect_ on each call, which keeps
 * painting, hit testing and dragging in step. User input goes through ScrollByUser, which notifies
 * the listener, while SetScrollPos moves the bar silently.
 */
#include "skin/controls/ScrollBar.h"

#include <algorithm>

#include "skin/controls/Render.h"

namespace ui {
namespace {

// Indexed by Part, as images_ is, so the order here must follow that enum.
constexpr std::u16string_view kPartNames[] = {u"button1", u"button2", u"thumb", u"rail", u"bk"};

// The thumb drawn when the layout gives no thumb image.
constexpr Color kDefaultThumbColor = 0x80808080;

}  // namespace

ScrollBar::ScrollBar() = default;

const AttributeTable<ScrollBar>& ScrollBar::Attributes() {
  static const AttributeTable<ScrollBar> table = [] {
    AttributeTable<ScrollBar> t(Control::Attributes());
    using Value = const std::u16string&;
    for (int part = 0; part < kPartCount; ++part) {
      // |part| is captured by value because the setter runs after the loop has ended.
      t.AddPerState(kPartNames[part], u"image", [part](ScrollBar& c, ControlState state, Value v) {
        c.images_[part][static_cast<int>(state)].SetDescription(v);
        c.Invalidate();
      });
    }
    t.Add(u"hor", [](ScrollBar& c, Value v) { c.SetHorizontal(ReadBool(v)); });
    t.Add(u"linesize", [](ScrollBar& c, Value v) { c.line_size_ = ClampCoordinate(ReadInt(v)); });
    t.Add(u"thumbminlength", [](ScrollBar& c, Value v) { c.thumb_min_length_ = ClampCoordinate(ReadInt(v)); });
    t.Add(u"range", [](ScrollBar& c, Value v) { c.SetScrollRange(ReadInt(v)); });
    // Clamped to the range in force at that moment, so a layout should give "range" before
    // "value".
    t.Add(u"value", [](ScrollBar& c, Value v) { c.SetScrollPos(ReadInt(v)); });
    t.Add(u"showbutton1", [](ScrollBar& c, Value v) {
      c.show_button1_ = ReadBool(v);
      c.Invalidate();
    });
    t.Add(u"showbutton2", [](ScrollBar& c, Value v) {
      c.show_button2_ = ReadBool(v);
      c.Invalidate();
    });
    t.Add(u"autohidescroll", [](ScrollBar& c, Value v) { c.auto_hide_ = ReadBool(v); });
    return t;
  }();
  return table;
}

void ScrollBar::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  Invalidate();
}

void ScrollBar::SetScrollRange(int range) {
  // Held like a position, so that range plus page never overflows.
  range_ = std::clamp(range, 0, kMaxPosition);
  // A shrinking range pulls the position along without notifying anyone: 80 becomes 50 when the
  // range drops to 50.
  value_ = std::clamp(value_, 0, range_);
  Invalidate();
}

void ScrollBar::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, range_);
  if (pos == value_) return;
  value_ = pos;
  Invalidate();
}

Rect ScrollBar::PartRect(Part part) const {
  const Rect& r = rect_;
  const int thickness = horizontal_ ? r.Height() : r.Width();
  const int length = horizontal_ ? r.Width() : r.Height();
  // Buttons are square, but at most half the bar long, so they cannot overlap: a bar 16 thick and
  // 20 long gets two of 10.
  const int button = std::min(thickness, length / 2);
  auto span = [&](int from, int to) {
    return horizontal_ ? Rect{r.left + from, r.top, r.left + to, r.bottom}
                       : Rect{r.left, r.top + from, r.right, r.top + to};
  };
  switch (part) {
    case kButton1:
      return show_button1_ ? span(0, button) : Rect{};
    case kButton2:
      return show_button2_ ? span(length - button, length) : Rect{};
    case kBackground:
      return r;
    case kRail:
    case kThumb: {
      // With nothing to scroll there is no thumb; this also keeps the division below away from
      // zero.
      if (range_ <= 0) return Rect{};
      // TrackRect calls back into this method, but only for the two buttons, so the recursion ends
      // there.
      const Rect track = TrackRect();
      const int track_length = horizontal_ ? track.Width() : track.Height();
      const int thumb = ThumbLength();
      // The thumb travels over the track minus its own length, so the full range puts it flush
      // with the end. For a track of 200, a thumb of 50, range 300 and value 150, the offset is
      // 150 * 150 / 300 = 75. The product is formed in 64 bits because it can exceed an int.
      const int offset = range_ > 0 ? static_cast<int>(static_cast<long long>(track_length - thumb) * value_ / range_) : 0;
      const int start = (horizontal_ ? track.left - r.left : track.top - r.top) + offset;
      return span(start, start + thumb);
    }
    default:
      return Rect{};
  }
}

// A hidden button has an empty rectangle and leaves its space to the track.
Rect ScrollBar::TrackRect() const {
  Rect track = rect_;
  const Rect b1 = PartRect(kButton1);
  const Rect b2 = PartRect(kButton2);
  if (horizontal_) {
    if (!b1.IsEmpty()) track.left = b1.right;
    if (!b2.IsEmpty()) track.right = b2.left;
  } else {
    if (!b1.IsEmpty()) track.top = b1.bottom;
    if (!b2.IsEmpty()) track.bottom = b2.top;
  }
  return track;
}

int ScrollBar::ThumbLength() const {
  const Rect track = TrackRect();
  const int track_length = std::max(0, horizontal_ ? track.Width() : track.Height());
  // Without a page size, the track's own length stands in for it.
  const int page = page_ > 0 ? page_ : track_length;
  // The thumb takes the visible share of the content: a track of 200 with page 100 and range 300
  // gives 200 * 100 / 400 = 50.
  int thumb = page + range_ > 0 ? static_cast<int>(static_cast<long long>(track_length) * page / (page + range_)) : 0;
  thumb = std::max(thumb, thumb_min_length_);
  // The track limit is applied after the minimum length, so a short bar never gets a thumb longer
  // than its track.
  return std::min(thumb, track_length);
}

// Whatever is not a button or the thumb counts as background, which a press treats as paging. The
// rail is never returned, as it shares the thumb's rectangle.
ScrollBar::Part ScrollBar::HitPart(Point point) const {
  for (Part part : {kButton1, kButton2, kThumb}) {
    if (PartRect(part).Contains(point)) return part;
  }
  return kBackground;
}

void ScrollBar::ScrollByUser(int pos) {
  const int old = value_;
  SetScrollPos(pos);
  // Compared after clamping, so pushing on at either end of the range sends no notification.
  if (value_ == old) return;
  if (on_scroll_) on_scroll_(value_);
  RaiseEvent(EventType::kScrollChange, value_, old);
}

void ScrollBar::HandleEvent(const EventArgs& args) {
  if (IsEnabled() && args.type == EventType::kButtonDown) {
    pressed_part_ = HitPart(args.mouse);
    const Rect thumb = PartRect(kThumb);
    switch (pressed_part_) {
      case kButton1:
        ScrollByUser(value_ - line_size_);
        break;
      case kButton2:
        ScrollByUser(value_ + line_size_);
        break;
      case kThumb:
        // Remembers where the thumb was gripped, so that it does not jump its start to the pointer
        // on the first move.
        drag_offset_ = horizontal_ ? args.mouse.x - thumb.left : args.mouse.y - thumb.top;
        break;
      default: {
        // A click on the track pages towards the click.
        const bool before = horizontal_ ? args.mouse.x < thumb.left : args.mouse.y < thumb.top;
        const int page = page_ > 0 ? page_ : (horizontal_ ? rect_.Width() : rect_.Height());
        ScrollByUser(value_ + (before ? -page : page));
        break;
      }
    }
  } else if (args.type == EventType::kMouseMove && pressed_part_ == kThumb) {
    const Rect track = TrackRect();
    const int track_length = (horizontal_ ? track.Width() : track.Height()) - ThumbLength();
    // Reverses the offset calculation in PartRect: with 150 pixels of free travel and range 300, a
    // thumb start at 75 gives position 150. Pointers beyond the track give values outside the
    // range, which SetScrollPos clamps.
    const int along = (horizontal_ ? args.mouse.x - track.left : args.mouse.y - track.top) - drag_offset_;
    if (track_length > 0) ScrollByUser(static_cast<int>(static_cast<long long>(along) * range_ / track_length));
  } else if (args.type == EventType::kButtonUp) {
    // kPartCount stands for no part, which ends a drag.
    pressed_part_ = kPartCount;
  }
  Control::HandleEvent(args);
}

void ScrollBar::PaintStateImage(cairo_t* cr) {
  Control::PaintStateImage(cr);
  if (range_ <= 0) return;
  const int state = static_cast<int>(PaintState());
  bool thumb_drawn = false;
  // Painted from back to front, so the rail comes last and lies on top of the thumb.
  for (Part part : {kBackground, kButton1, kButton2, kThumb, kRail}) {
    Rect area = PartRect(part);
    if (area.IsEmpty()) continue;
    if (part == kRail) {
      // The rail is a grip centred on the thumb, drawn at its natural size.
      Image* rail = images_[part][0].Load(GetHost() ? GetHost()->GetResourcePath() : std::u16string());
      if (!rail) continue;
      const int x = area.left + (area.Width() - rail->Width()) / 2;
      const int y = area.top + (area.Height() - rail->Height()) / 2;
      area = Rect{x, y, x + rail->Width(), y + rail->Height()};
    }
    // Image destinations are relative to the control, while PartRect works in the coordinates of
    // rect_.
    area.Offset(-rect_.left, -rect_.top);
    const std::u16string modifier = MakeDestModifier(area);
    // A state whose own image is not drawn falls back to the image of state 0.
    const bool drawn = DrawImage(cr, images_[part][state], modifier) || DrawImage(cr, images_[part][0], modifier);
    if (part == kThumb) thumb_drawn = drawn;
  }
  if (!thumb_drawn) render::FillRect(cr, PartRect(kThumb), kDefaultThumbColor, Size{4, 4});
}

}  // namespace ui
