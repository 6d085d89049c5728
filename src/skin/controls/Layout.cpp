/*
 * Places child controls inside a container and works out the size they need. Each layout has two
 * operations: ArrangeChildren sets positions and returns the size used, while EstimateSize only
 * measures. Rows and columns share one algorithm that works on a main and a cross axis, and tiles
 * place each child in a cell of a grid. PlaceFloat is the common step for putting one child in a
 * rectangle by its margins and alignment. Sums run in 64 bits and are clamped before they become
 * coordinates.
 */
#include "skin/controls/Layout.h"

#include <algorithm>

#include "skin/controls/Control.h"
#include "skin/values/ValueReader.h"

namespace ui {
namespace {

Rect ContentRect(const Rect& rect, const Rect& padding) {
  Rect content = rect;
  content.Deflate(padding);
  // Padding larger than the rectangle would turn it inside out. The content then shrinks to zero
  // size at its left or top edge, so later widths and heights aren't negative.
  if (content.right < content.left) content.right = content.left;
  if (content.bottom < content.top) content.bottom = content.top;
  return content;
}

// Position of a child of |length| on one axis between |start| and |end|,
// given its margins before and after and the alignment (0 start, 1 centre,
// 2 end).
int AlignOnAxis(int64_t start, int64_t end, int64_t before, int64_t after, int64_t length, int align) {
  switch (align) {
    case 1:
      // Centres in the space between the margins. From 0 to 100 with 10 before, 0 after and a
      // length of 20, the result is (10 + 100 - 0 - 20) / 2 = 45, so 45 to 65 lies midway between
      // 10 and 100. A child that is too long sticks out on both sides.
      return ClampPosition(start + (before + (end - start) - after - length) / 2);
    case 2:
      return ClampPosition(end - after - length);
    default:
      return ClampPosition(start + before);
  }
}

// The size a layout reports: 64-bit sums held to the coordinate range, with
// the padding added.
Size NeededSize(int64_t cx, int64_t cy, const Rect& padding) {
  return Size{ClampCoordinate(cx + padding.left + padding.right), ClampCoordinate(cy + padding.top + padding.bottom)};
}

// The room left inside |available| once |padding| is taken off.
Size InnerSize(Size available, const Rect& padding) {
  // Widened to 64 bits before subtracting, so the difference can't overflow, and held at 0 when
  // the padding exceeds the space.
  return Size{ClampCoordinate(std::max<int64_t>(0, int64_t{available.cx} - padding.left - padding.right)),
              ClampCoordinate(std::max<int64_t>(0, int64_t{available.cy} - padding.top - padding.bottom))};
}

// These casts rely on both enums numbering start, centre and end as 0, 1 and 2, the codes
// AlignOnAxis switches on.
int HorAlignIndex(HorAlign align) { return static_cast<int>(align); }
int VerAlignIndex(VerAlign align) { return static_cast<int>(align); }

// The two axes of a linear layout. "Main" runs along the row (x for
// horizontal boxes), "cross" across it.
struct Axis {
  bool horizontal;

  int Main(Size s) const { return horizontal ? s.cx : s.cy; }
  int Cross(Size s) const { return horizontal ? s.cy : s.cx; }
  // The start and end readers also serve margins, which are rectangles too: for a row, MainStart
  // of a margin is its left value.
  int MainStart(const Rect& r) const { return horizontal ? r.left : r.top; }
  int MainEnd(const Rect& r) const { return horizontal ? r.right : r.bottom; }
  int CrossStart(const Rect& r) const { return horizontal ? r.top : r.left; }
  int CrossEnd(const Rect& r) const { return horizontal ? r.bottom : r.right; }
  int ClampMain(const Control* c, int v) const { return horizontal ? c->ClampWidth(v) : c->ClampHeight(v); }
  int ClampCross(const Control* c, int v) const { return horizontal ? c->ClampHeight(v) : c->ClampWidth(v); }
  // Only the cross axis has an alignment to read, vertical for a row and horizontal for a column;
  // along the main axis the order of the children decides.
  int CrossAlign(const Control* c) const {
    return horizontal ? VerAlignIndex(c->GetVerAlign()) : HorAlignIndex(c->GetHorAlign());
  }
  Size MakeSize(int main, int cross) const { return horizontal ? Size{main, cross} : Size{cross, main}; }
  Rect MakeRect(int64_t main_start, int64_t cross_start, int main_len, int cross_len) const {
    const int main = ClampPosition(main_start);
    const int cross = ClampPosition(cross_start);
    return horizontal ? Rect{main, cross, main + main_len, cross + cross_len}
                      : Rect{cross, main, cross + cross_len, main + main_len};
  }
};

// Picks the children that take a place in the sequence. Floating ones are placed here at once
// against the whole content and left out of the result; hidden ones are skipped and keep their old
// position.
std::vector<Control*> Participants(const std::vector<Control*>& items, const Rect& content) {
  std::vector<Control*> out;
  for (Control* child : items) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      Layout::PlaceFloat(child, content);
      continue;
    }
    out.push_back(child);
  }
  return out;
}

// The arrangement of horizontal and vertical boxes. See the class comment of
// HLayout for the rules; |axis| exchanges the two directions.
Size ArrangeLinear(const Axis& axis, const std::vector<Control*>& items, const Rect& rect,
                   const Rect& padding, int child_margin) {
  const Rect content = ContentRect(rect, padding);
  const std::vector<Control*> children = Participants(items, content);
  const int main_len = axis.MainEnd(content) - axis.MainStart(content);
  const int cross_len = axis.CrossEnd(content) - axis.CrossStart(content);
  const Size whole{content.Width(), content.Height()};

  // First pass: what the fixed and estimated children take.
  int64_t total = 0;
  // Stretching children add only their margins to the total, since their length is known only
  // after the fixed ones are summed.
  int64_t stretch_count = 0;
  for (Control* child : children) {
    const Rect& m = child->GetMargin();
    total += axis.MainStart(m) + axis.MainEnd(m);
    const int length = axis.Main(child->EstimateSize(whole));
    if (length == Control::kStretch) {
      ++stretch_count;
    } else {
      total += axis.ClampMain(child, length);
    }
  }
  // Gaps lie between children, one fewer than there are children. The empty test keeps the
  // unsigned size() - 1 from wrapping around.
  if (!children.empty()) total += static_cast<int64_t>(children.size() - 1) * child_margin;
  int share = 0;
  int64_t remaining = 0;
  if (stretch_count > 0) {
    // For a content length of 101, a total of 40 and two stretching children, the share is 61 / 2
    // = 30 and 1 unit remains. If the fixed children already overfill the row, both values are 0.
    share = ClampCoordinate(std::max<int64_t>(0, (main_len - total) / stretch_count));
    remaining = std::max<int64_t>(0, main_len - stretch_count * share - total);
  }

  // Second pass: place them one after another.
  int64_t edge = axis.MainStart(content);
  int64_t cross_needed = 0;
  for (Control* child : children) {
    const Rect& m = child->GetMargin();
    const int before = axis.MainStart(m);
    const int after = axis.MainEnd(m);
    const int cross_before = axis.CrossStart(m);
    const int cross_after = axis.CrossEnd(m);
    // This time the child is offered only what is left after the earlier children and its own
    // leading margin, so its estimate may differ from the first pass.
    const int available = ClampCoordinate(main_len - (edge - axis.MainStart(content)) - before);
    const Size estimate = child->EstimateSize(axis.MakeSize(available, cross_len));
    int length = axis.Main(estimate);
    if (length == Control::kStretch) {
      length = share;
      // The first stretching children take one leftover unit each, so the division leaves no gap
      // at the end: in the example above they get 31 and 30.
      if (remaining > 0) {
        ++length;
        --remaining;
      }
    }
    // The child's own limits are applied after sharing, and the shares of the others stay as they
    // were.
    length = axis.ClampMain(child, length);
    int cross = axis.Cross(estimate);
    // A child stretching across fills the cross length less its margins. The next line lifts a
    // negative result to 0 before the child's limits apply.
    if (cross == Control::kStretch) cross = ClampCoordinate(int64_t{cross_len} - cross_before - cross_after);
    cross = axis.ClampCross(child, std::max(0, cross));
    const int cross_pos = AlignOnAxis(axis.CrossStart(content), axis.CrossEnd(content), cross_before,
                                      cross_after, cross, axis.CrossAlign(child));
    child->SetPos(axis.MakeRect(edge + before, cross_pos, length, cross));
    // The edge is where the next child's leading margin begins. It includes a gap after every
    // child, so the last gap is taken off below: lengths 30 and 20 with a gap of 5 move the edge
    // to 35 and then 60, and the need is 55.
    edge += int64_t{before} + length + after + child_margin;
    cross_needed = std::max(cross_needed, int64_t{cross_before} + cross + cross_after);
  }
  int64_t main_needed = edge - axis.MainStart(content);
  if (!children.empty()) main_needed -= child_margin;
  const bool horizontal = axis.horizontal;
  return NeededSize(horizontal ? main_needed : cross_needed, horizontal ? cross_needed : main_needed, padding);
}

// The size an "auto" linear box needs: the children's lengths with their
// margins along the row, the largest one across it.
Size EstimateLinear(const Axis& axis, const std::vector<Control*>& items, Size available,
                    const Rect& padding, int child_margin) {
  const Size inner = InnerSize(available, padding);
  int64_t main_total = 0;
  int64_t cross_max = 0;
  int64_t count = 0;
  for (Control* child : items) {
    // Floating children take no room in the sequence, as in the arrangement.
    if (!child->IsVisible() || child->IsFloat()) continue;
    ++count;
    const Rect& m = child->GetMargin();
    const Size estimate = child->EstimateSize(inner);
    int main = axis.Main(estimate);
    // A stretching child has no length of its own and counts as 0 here; only its margins and gap
    // add to the need. Lengths of 30, stretch and 20 with a gap of 5 give 60.
    main = main == Control::kStretch ? 0 : axis.ClampMain(child, main);
    int cross = axis.Cross(estimate);
    cross = cross == Control::kStretch ? 0 : axis.ClampCross(child, cross);
    main_total += int64_t{axis.MainStart(m)} + main + axis.MainEnd(m);
    cross_max = std::max(cross_max, int64_t{axis.CrossStart(m)} + cross + axis.CrossEnd(m));
  }
  if (count >= 2) main_total += (count - 1) * child_margin;
  const bool horizontal = axis.horizontal;
  return NeededSize(horizontal ? main_total : cross_max, horizontal ? cross_max : main_total, padding);
}

}  // namespace

// Returns false for a name it doesn't know. TileLayout handles its own names first and passes the
// rest here.
bool Layout::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name == u"padding") {
    padding_ = ClampCoordinates(ReadRect(value));
  } else if (name == u"childmargin") {
    child_margin_ = ClampCoordinate(ReadInt(value));
  } else {
    return false;
  }
  return true;
}

// The given rectangle can be the whole content or a single tile. A stretching axis fills it less
// the margins, then the child's limits apply, and alignment comes last because it needs the final
// size. A width stretching in 200 with margins of 10 is 180; limited to 100 and centred, it runs
// from 50 to 150.
Rect Layout::PlaceFloat(Control* child, const Rect& content) {
  const Rect& m = child->GetMargin();
  const Size estimate = child->EstimateSize(Size{content.Width(), content.Height()});
  int width = estimate.cx == Control::kStretch ? ClampCoordinate(int64_t{content.Width()} - m.left - m.right)
                                               : estimate.cx;
  int height = estimate.cy == Control::kStretch ? ClampCoordinate(int64_t{content.Height()} - m.top - m.bottom)
                                                : estimate.cy;
  width = child->ClampWidth(std::max(0, width));
  height = child->ClampHeight(std::max(0, height));
  const int x = AlignOnAxis(content.left, content.right, m.left, m.right, width,
                            HorAlignIndex(child->GetHorAlign()));
  const int y = AlignOnAxis(content.top, content.bottom, m.top, m.bottom, height,
                            VerAlignIndex(child->GetVerAlign()));
  const Rect placed{x, y, x + width, y + height};
  child->SetPos(placed);
  return placed;
}

// Children are placed independently in the same content and may overlap, floating or not. The size
// reaches to the farthest right and bottom edges with their margins, so a right-aligned child of
// 40 in a content of 200 needs at least the full 200.
Size Layout::ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) {
  const Rect content = ContentRect(rect, padding_);
  int64_t cx = 0;
  int64_t cy = 0;
  for (Control* child : items) {
    if (!child->IsVisible()) continue;
    const Rect placed = PlaceFloat(child, content);
    const Rect& m = child->GetMargin();
    cx = std::max(cx, int64_t{placed.right} + m.right - content.left);
    cy = std::max(cy, int64_t{placed.bottom} + m.bottom - content.top);
  }
  return NeededSize(cx, cy, padding_);
}

// Alignment plays no part here, unlike in ArrangeChildren: the need is the largest child with its
// margins, and a stretching axis adds only margins.
Size Layout::EstimateSize(const std::vector<Control*>& items, Size available) {
  const Size inner = InnerSize(available, padding_);
  int64_t cx = 0;
  int64_t cy = 0;
  for (Control* child : items) {
    if (!child->IsVisible()) continue;
    const Rect& m = child->GetMargin();
    const Size estimate = child->EstimateSize(inner);
    const int w = estimate.cx == Control::kStretch ? 0 : child->ClampWidth(estimate.cx);
    const int h = estimate.cy == Control::kStretch ? 0 : child->ClampHeight(estimate.cy);
    cx = std::max(cx, int64_t{m.left} + w + m.right);
    cy = std::max(cy, int64_t{m.top} + h + m.bottom);
  }
  return NeededSize(cx, cy, padding_);
}

// Rows and columns differ only in the axis flag: true runs along x, and VLayout passes false to
// run along y.
Size HLayout::ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) {
  return ArrangeLinear(Axis{true}, items, rect, padding_, child_margin_);
}

Size HLayout::EstimateSize(const std::vector<Control*>& items, Size available) {
  return EstimateLinear(Axis{true}, items, available, padding_, child_margin_);
}

Size VLayout::ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) {
  return ArrangeLinear(Axis{false}, items, rect, padding_, child_margin_);
}

Size VLayout::EstimateSize(const std::vector<Control*>& items, Size available) {
  return EstimateLinear(Axis{false}, items, available, padding_, child_margin_);
}

bool TileLayout::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name == u"itemsize") {
    item_size_ = ClampCoordinates(ReadSize(value));
    return true;
  }
  if (name == u"columns") {
    const int columns = ReadInt(value);
    // A count of zero or less is ignored and the earlier one kept. The name still counts as
    // handled, so the result is true.
    if (columns > 0) columns_ = ClampCoordinate(columns);
    return true;
  }
  return Layout::SetAttribute(name, value);
}

// Without "itemsize" a tile is the column width across and as high as the
// tallest child asks.
Size TileLayout::TileSize(const std::vector<Control*>& items, const Rect& content) const {
  Size tile = item_size_;
  // At least one column, which keeps the division below from dividing by zero.
  const int columns = std::max(1, columns_);
  // The gaps come off before dividing: a content of 320 with three columns and a gap of 10 gives
  // (320 - 20) / 3 = 100.
  if (tile.cx <= 0)
    tile.cx = ClampCoordinate(std::max<int64_t>(0, (content.Width() - int64_t{columns - 1} * child_margin_) / columns));
  if (tile.cy <= 0) {
    for (Control* child : items) {
      // EstimateSize passes the unfiltered list, so hidden and floating children have to be
      // skipped here as well.
      if (!child->IsVisible() || child->IsFloat()) continue;
      const Rect& m = child->GetMargin();
      const int h = child->EstimateSize(Size{tile.cx, content.Height()}).cy;
      // A negative height names no real size and doesn't raise the tile; the others count with
      // their limits and margins.
      if (h >= 0) tile.cy = std::max(tile.cy, ClampCoordinate(int64_t{m.top} + child->ClampHeight(h) + m.bottom));
    }
  }
  return tile;
}

Size TileLayout::TilesSize(int64_t count, Size tile, const Rect& padding) const {
  const int64_t columns = std::max(1, columns_);
  // Rounds up, so a partly filled row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
  const int64_t rows = (count + columns - 1) / columns;
  // Fewer tiles than columns take only their own width. With no tiles both counts are 0, and the
  // max below keeps the gaps from going negative.
  const int64_t used_columns = std::min(count, columns);
  return NeededSize(used_columns * tile.cx + std::max<int64_t>(0, used_columns - 1) * child_margin_,
                    rows * tile.cy + std::max<int64_t>(0, rows - 1) * child_margin_, padding);
}

Size TileLayout::ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) {
  const Rect content = ContentRect(rect, padding_);
  const std::vector<Control*> children = Participants(items, content);
  const Size tile = TileSize(children, content);
  const int columns = std::max(1, columns_);
  int64_t index = 0;
  for (Control* child : children) {
    // Tiles fill row by row. Index 4 with three columns is column 1, row 1; with tiles of 100 by
    // 50 and a gap of 10 it starts 110 right of and 60 below the content's corner.
    const int64_t col = index % columns;
    const int64_t row = index / columns;
    const int x = ClampPosition(content.left + col * (int64_t{tile.cx} + child_margin_));
    const int y = ClampPosition(content.top + row * (int64_t{tile.cy} + child_margin_));
    // The tile takes the place of the content, so margins, alignment and stretching work within
    // the child's own cell.
    PlaceFloat(child, Rect{x, y, x + tile.cx, y + tile.cy});
    ++index;
  }
  return TilesSize(index, tile, padding_);
}

Size TileLayout::EstimateSize(const std::vector<Control*>& items, Size available) {
  // Only the size matters for an estimate, so the rectangle can start at 0, 0.
  const Rect content = ContentRect(Rect{0, 0, available.cx, available.cy}, padding_);
  int64_t count = 0;
  for (Control* child : items) count += child->IsVisible() && !child->IsFloat() ? 1 : 0;
  return TilesSize(count, TileSize(items, content), padding_);
}

}  // namespace ui
