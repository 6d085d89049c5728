#pragma once

#include <memory>

#include "skin/controls/Option.h"
#include "skin/controls/ScrollableBox.h"

namespace ui {

class ListBox;

// An item of a list box: an option box that tells its list when it is
// selected by the user.
class ListContainerElement : public OptionTemplate<Box> {
 public:
  std::u16string_view GetClassName() const override { return u"ListContainerElement"; }
  // The list box the item belongs to (the nearest list box ancestor), or null.
  ListBox* GetOwner() const;
  void HandleEvent(const EventArgs& args) override;

 protected:
  void Activate() override;
};

// A scrollable list with one selected item. Selection changes raise kSelect
// on the list with the new index in w_param and the old one in l_param.
class ListBox : public ScrollableBox {
 public:
  // |class_name| is the element name ("ListBox", "VListBox", ...).
  ListBox(std::unique_ptr<Layout> layout, std::u16string_view class_name);

  std::u16string_view GetClassName() const override { return class_name_; }
  void HandleEvent(const EventArgs& args) override;

  // Index among the list's items (ArrangedItems order), -1 for none.
  int GetCurSel() const { return cur_sel_; }
  // Selects the item at |index| (clearing the previous one) and scrolls it
  // into view; false when the index names no selectable item.
  bool SelectItem(int index, bool raise_event = true);
  // Moves the selection by |delta| items, stopping at the ends.
  bool SelectNeighbour(int delta);
  // Index of |item| in ArrangedItems order, or -1.
  int IndexOfItem(const Control* item) const;
  int GetItemCount() const { return static_cast<int>(ArrangedItems().size()); }
  Control* GetListItemAt(int index) const;
  bool IsScrollSelect() const { return scroll_select_; }

 protected:
  static const AttributeTable<ListBox>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  bool ScrollByWheel(const EventArgs& args) override;

 private:
  // Selects the first selectable item from |start| on in steps of |delta|.
  bool SelectFrom(int start, int delta);

  std::u16string class_name_;
  int cur_sel_ = -1;
  bool scroll_select_ = false;
};

class VirtualListBox : public ListBox {
 public:
  VirtualListBox();
};

}  // namespace ui
