#include "skin/controls/TabBox.h"

namespace ui {

void TabBox::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name == u"selectedid") {
    const int index = ReadInt(value);
    // Children may not exist yet while the layout is being built.
    if (!SelectItem(index)) cur_sel_ = index;
  } else if (name == u"fadeswitch") {
    fade_switch_ = ReadBool(value);
  } else {
    Box::SetAttribute(name, value);
  }
}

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
  const int shown = cur_sel_ >= 0 && cur_sel_ < static_cast<int>(items_.size()) ? cur_sel_ : 0;
  if (items_.empty()) return {};
  return {items_[shown].get()};
}

}  // namespace ui
