/*
 * A box owns its children in a list and passes host changes, positions, searches and painting down
 * to them. The layout does the measuring and placing, working on the list that ArrangedItems
 * gives, which is also what painting and hit testing walk. Adding or taking a child updates its
 * parent and host and then asks for a new arrangement. The three small subclasses differ only in
 * the layout they hand to the constructor and in their class name.
 */
#include "skin/controls/Box.h"

#include <algorithm>

#include "skin/values/ValueReader.h"

namespace ui {

Box::Box(std::unique_ptr<Layout> layout)
    : layout_(layout ? std::move(layout) : std::make_unique<Layout>()) {}

// Children go before the base destructor runs, so they detach from the host
// while this box is still a whole Box.
Box::~Box() { items_.clear(); }

bool Box::Add(std::unique_ptr<Control> control) { return AddAt(std::move(control), items_.size()); }

// An index past the end appends: with 3 children, index 10 becomes 3. The child gets its parent
// and the box's host before OnChildAdded runs, so an override sees it fully attached.
bool Box::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!control) return false;
  Control* child = control.get();
  child->set_parent(this);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), std::move(control));
  child->SetHost(GetHost());
  OnChildAdded(child);
  NeedParentArrange();
  return true;
}

std::unique_ptr<Control> Box::Take(Control* control) {
  auto it = std::find_if(items_.begin(), items_.end(), [control](const auto& p) { return p.get() == control; });
  if (it == items_.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the control.
  std::unique_ptr<Control> taken = std::move(*it);
  items_.erase(it);
  Invalidate();
  taken->SetHost(nullptr);
  taken->set_parent(nullptr);
  NeedParentArrange();
  return taken;
}

// The pointer returned by Take is a temporary, so the child is destroyed when this expression
// ends.
bool Box::Remove(Control* control) { return Take(control) != nullptr; }

void Box::RemoveAll() {
  Invalidate();
  items_.clear();
  NeedParentArrange();
}

// The child is not in items_, so SetHost and FindControl here do not reach it; the adopting class
// must pass those on itself.
void Box::Adopt(Control* child) {
  child->set_parent(this);
  child->SetHost(GetHost());
}

Control* Box::GetItemAt(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

int Box::GetItemIndex(const Control* control) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == control) return static_cast<int>(i);
  }
  return -1;
}

// Built on first use. A name is tried as "mousechild", then with the layout, then in Control's
// table, which is held by reference and so must outlive this one.
const AttributeTable<Box>& Box::Attributes() {
  static const AttributeTable<Box> table = [] {
    AttributeTable<Box> t(Control::Attributes());
    using Value = const std::u16string&;
    t.Add(u"mousechild", [](Box& c, Value v) { c.SetMouseChildEnabled(ReadBool(v)); });
    // The container's layout comes first; its names depend on its kind.
    t.AddPart([](Box& c, const std::u16string& name, Value v) {
      // False lets the search go on to Control's attributes.
      if (!c.layout_->SetAttribute(name, v)) return false;
      c.NeedParentArrange();
      return true;
    });
    return t;
  }();
  return table;
}

void Box::SetHost(ControlHost* host) {
  Control::SetHost(host);
  for (const auto& child : items_) child->SetHost(host);
}

void Box::SetPos(const Rect& rect) {
  Control::SetPos(rect);
  ArrangeItems(rect);
}

Size Box::ArrangeItems(const Rect& rect) { return layout_->ArrangeChildren(ArrangedItems(), rect); }

// Takes the larger value on each axis: a layout of 100 x 20 and an image of 60 x 50 give 100 x 50.
Size Box::EstimateContentSize(Size available) {
  Size size = layout_->EstimateSize(ArrangedItems(), available);
  // A background image also asks for room.
  const Size image = Control::EstimateContentSize(available);
  return Size{std::max(size.cx, image.cx), std::max(size.cy, image.cy)};
}

// A fresh list of borrowed pointers, valid only while the children live.
std::vector<Control*> Box::ArrangedItems() const {
  std::vector<Control*> items;
  items.reserve(items_.size());
  for (const auto& child : items_) items.push_back(child.get());
  return items;
}

// Depth first, the box itself before its children; with duplicate names the first in child order
// wins.
Control* Box::FindControl(std::u16string_view name) {
  if (Control* self = Control::FindControl(name)) return self;
  for (const auto& child : items_) {
    if (Control* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

// A point outside the box finds nothing, even if a child extends that far. With mouse children
// off, the box takes the hit itself. Null from a mouse-disabled box lets the caller try what lies
// beneath.
Control* Box::FindControlAt(Point point) {
  if (!IsVisible() || !rect_.Contains(point)) return nullptr;
  if (mouse_child_) {
    const std::vector<Control*> items = ArrangedItems();
    // The child painted last lies on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (Control* hit = (*it)->FindControlAt(point)) return hit;
    }
  }
  return IsMouseEnabled() ? this : nullptr;
}

void Box::PaintChildren(cairo_t* cr, const Rect& dirty) {
  // Children draw only where the box and the dirty area overlap: a box spanning 0 to 100 and dirt
  // from 80 to 150 leave 80 to 100.
  const Rect clip = rect_.Intersect(dirty);
  if (clip.IsEmpty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
  cairo_clip(cr);
  for (Control* child : ArrangedItems()) child->Paint(cr, clip);
  // Undoes the clip, which would otherwise also limit whatever is painted next.
  cairo_restore(cr);
}

HBox::HBox() : Box(std::make_unique<HLayout>()) {}

VBox::VBox() : Box(std::make_unique<VLayout>()) {}

TileBox::TileBox() : Box(std::make_unique<TileLayout>()) {}

}  // namespace ui
