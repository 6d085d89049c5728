/*
 * Arranges a single child, chosen by index, by narrowing ArrangedItems to it.
 */
#include "skin/controls/TabBox.h"

namespace ui {

const AttributeTable<TabBox>& TabBox::Attributes() {
  static const AttributeTable<TabBox> table = [] {
    AttributeTable<TabBox> t(Box::Attributes());
    using Value = const std::u16string&;
    t.Add(u"selectedid", [](TabBox& c, Value v) {
      const int index = ReadInt(v);
      // Children may not exist yet while the layout is being built.
      if (!c.SelectItem(index)) c.cur_sel_ = index;
    });
    t.Add(u"fadeswitch", [](TabBox& c, Value v) { c.fade_switch_ = ReadBool(v); });
    return t;
  }();
  return table;
}

// The new child is arranged before the event, so handlers see the finished switch. The first
// choice reports -1 as the old index.
bool TabBox::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(GetCount())) return false;
  const int old = cur_sel_;
  if (index == old) return true;
  cur_sel_ = index;
  Invalidate();
  NeedParentArrange();
  Arrange();
  RaiseEvent(EventType::kSelect, index, old);
  return true;
}

std::vector<Control*> TabBox::ArrangedItems() const {
  // An index stored before its child exists shows the first child until enough children are added.
  const int shown = cur_sel_ >= 0 && cur_sel_ < static_cast<int>(items_.size()) ? cur_sel_ : 0;
  if (items_.empty()) return {};
  return {items_[shown].get()};
}

}  // namespace ui
