#pragma once

#include <string>
#include <vector>

#include "skin/values/Geometry.h"

namespace ui {

class Control;

// Places the children of a container. The base class is the free layout of
// "Box": every child is placed on its own by its margin, size and alignment.
class Layout {
 public:
  virtual ~Layout() = default;

  // "padding" and "childmargin"; true when the name was the layout's.
  virtual bool SetAttribute(const std::u16string& name, const std::u16string& value);

  const Rect& GetPadding() const { return padding_; }
  void SetPadding(const Rect& padding) { padding_ = ClampCoordinates(padding); }
  int GetChildMargin() const { return child_margin_; }
  void SetChildMargin(int margin) { child_margin_ = ClampCoordinate(margin); }

  // Places |items| inside |rect| (the container's rectangle, padding not yet
  // removed). Returns the size the content needs, padding included, so that
  // scrollable boxes know their scroll range.
  virtual Size ArrangeChildren(const std::vector<Control*>& items, const Rect& rect);
  // The size an "auto" container needs for |items| when offered |available|.
  virtual Size EstimateSize(const std::vector<Control*>& items, Size available);

  // Places one child on its own inside |content| by margin, size and
  // alignment (free layouts and floating children). Returns its rectangle.
  static Rect PlaceFloat(Control* child, const Rect& content);

 protected:
  Rect padding_;
  int child_margin_ = 0;
};

// Children side by side; "valign" places each in the row.
class HLayout : public Layout {
 public:
  Size ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) override;
  Size EstimateSize(const std::vector<Control*>& items, Size available) override;
};

// Children stacked; "halign" places each in the column.
class VLayout : public Layout {
 public:
  Size ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) override;
  Size EstimateSize(const std::vector<Control*>& items, Size available) override;
};

// Children in tiles of "itemsize", "columns" to a row; without "itemsize" a
// tile is one column wide and as high as the tallest child.
class TileLayout : public Layout {
 public:
  bool SetAttribute(const std::u16string& name, const std::u16string& value) override;
  Size ArrangeChildren(const std::vector<Control*>& items, const Rect& rect) override;
  Size EstimateSize(const std::vector<Control*>& items, Size available) override;

  Size GetItemSize() const { return item_size_; }
  int GetColumns() const { return columns_; }

 private:
  Size TileSize(const std::vector<Control*>& items, const Rect& content) const;
  // What |count| tiles need, padding included.
  Size TilesSize(int64_t count, Size tile, const Rect& padding) const;

  Size item_size_;
  int columns_ = 1;
};

// The vertical layout of virtual list boxes.
class VirtualLayout : public VLayout {};

}  // namespace ui
