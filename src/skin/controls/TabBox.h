#pragma once

#include "skin/controls/Box.h"

namespace ui {

// Shows one child at a time. Switching raises kSelect with the new index in
// w_param and the old one in l_param.
class TabBox : public Box {
 public:
  std::u16string_view GetClassName() const override { return u"TabBox"; }

  // The chosen index; -1 while none was chosen (the first child shows).
  int GetCurSel() const { return cur_sel_; }
  bool SelectItem(int index);
  bool SelectItem(const Control* child) { return SelectItem(GetItemIndex(child)); }
  bool IsFadeSwitch() const { return fade_switch_; }

 protected:
  static const AttributeTable<TabBox>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  std::vector<Control*> ArrangedItems() const override;

 private:
  int cur_sel_ = -1;
  bool fade_switch_ = false;
};

}  // namespace ui
