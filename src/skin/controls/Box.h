#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "skin/controls/Control.h"
#include "skin/controls/Layout.h"

namespace ui {

// A container: owns its children and places them through its layout.
class Box : public Control {
 public:
  // A null layout means the free layout.
  explicit Box(std::unique_ptr<Layout> layout = nullptr);
  ~Box() override;

  std::u16string_view GetClassName() const override { return u"Box"; }
  Box* AsBox() override { return this; }
  Layout* GetLayout() const { return layout_.get(); }

  // Appends a child; false (and the child destroyed) when the box refuses it.
  virtual bool Add(std::unique_ptr<Control> control);
  virtual bool AddAt(std::unique_ptr<Control> control, size_t index);
  // Removes a child and hands it back; null when it is not a child.
  virtual std::unique_ptr<Control> Take(Control* control);
  // Removes and destroys a child.
  bool Remove(Control* control);
  virtual void RemoveAll();
  size_t GetCount() const { return items_.size(); }
  Control* GetItemAt(size_t index) const;
  // Index of a direct child, or -1.
  int GetItemIndex(const Control* control) const;

  bool IsMouseChildEnabled() const { return mouse_child_; }
  void SetMouseChildEnabled(bool enabled) { mouse_child_ = enabled; }

  // Control methods:
  void SetHost(ControlHost* host) override;
  void SetPos(const Rect& rect) override;
  Size EstimateContentSize(Size available) override;
  Control* FindControl(std::u16string_view name) override;
  Control* FindControlAt(Point point) override;

 protected:
  static const AttributeTable<Box>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  // The children that take part in arrangement, painting and hit testing, in
  // order. Tree views show nested nodes here.
  virtual std::vector<Control*> ArrangedItems() const;
  // Arranges the children inside |rect|; returns the content size.
  virtual Size ArrangeItems(const Rect& rect);
  void PaintChildren(cairo_t* cr, const Rect& dirty) override;
  // Called after a child was added (bound to the host, parent set).
  virtual void OnChildAdded(Control* child) { (void)child; }

  // Makes |child| a child of this box that is not in the item list (scroll
  // bars, drop-down lists, nested tree nodes): parent and host are set.
  void Adopt(Control* child);

  std::vector<std::unique_ptr<Control>> items_;

 private:
  std::unique_ptr<Layout> layout_;
  bool mouse_child_ = true;
};

class HBox : public Box {
 public:
  HBox();
  std::u16string_view GetClassName() const override { return u"HBox"; }
};

class VBox : public Box {
 public:
  VBox();
  std::u16string_view GetClassName() const override { return u"VBox"; }
};

class TileBox : public Box {
 public:
  TileBox();
  std::u16string_view GetClassName() const override { return u"TileBox"; }
};

}  // namespace ui
