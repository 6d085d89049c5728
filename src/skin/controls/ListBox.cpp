/*
 * Keeps one item of a scrollable list selected and turns clicks, key presses and the wheel into
 * selection changes. An item finds its list by walking up its parents and hands its clicks and key
 * presses over to it. On the list's side they end in SelectItem, the one place that changes
 * cur_sel_. Indexes are positions in ArrangedItems, which is fetched anew for each lookup.
 */
#include "skin/controls/ListBox.h"

namespace ui {

ListBox* ListContainerElement::GetOwner() const {
  for (Box* p = GetParent(); p; p = p->GetParent()) {
    if (auto* list = dynamic_cast<ListBox*>(p)) return list;
  }
  return nullptr;
}

void ListContainerElement::Activate() {
  ListBox* owner = GetOwner();
  const int index = owner ? owner->IndexOfItem(this) : -1;
  if (index < 0) {
    // Without a list, or when the list does not arrange this item, the click works as on a plain
    // option.
    OptionTemplate<Box>::Activate();
    return;
  }
  // Handlers run by SelectItem may destroy this item, so the flag is tested before the click is
  // raised.
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  owner->SelectItem(index);
  if (!alive.expired()) RaiseEvent(EventType::kClick);
}

void ListContainerElement::HandleEvent(const EventArgs& args) {
  // Arrow keys on a focused item move the list's selection.
  if (args.type == EventType::kKeyDown && GetOwner()) {
    GetOwner()->HandleEvent(args);
    return;
  }
  OptionTemplate<Box>::HandleEvent(args);
}

ListBox::ListBox(std::unique_ptr<Layout> layout, std::u16string_view class_name)
    : ScrollableBox(std::move(layout)), class_name_(class_name) {}

const AttributeTable<ListBox>& ListBox::Attributes() {
  static const AttributeTable<ListBox> table = [] {
    AttributeTable<ListBox> t(ScrollableBox::Attributes());
    using Value = const std::u16string&;
    t.Add(u"scrollselect", [](ListBox& c, Value v) { c.scroll_select_ = ReadBool(v); });
    return t;
  }();
  return table;
}

int ListBox::IndexOfItem(const Control* item) const {
  const std::vector<Control*> items = ArrangedItems();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return static_cast<int>(i);
  }
  return -1;
}

Control* ListBox::GetListItemAt(int index) const {
  const std::vector<Control*> items = ArrangedItems();
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : nullptr;
}

bool ListBox::SelectItem(int index, bool raise_event) {
  Control* item = GetListItemAt(index);
  auto* selectable = dynamic_cast<Selectable*>(item);
  // The cast of a null item gives null, so an index out of range ends here before item is used.
  if (!selectable || !item->IsVisible() || !item->IsEnabled()) return false;
  const int old = cur_sel_;
  if (old == index) {
    // Selecting the current item again raises no event and does not scroll.
    selectable->SetSelected(true, false);
    return true;
  }
  if (auto* previous = dynamic_cast<Selectable*>(GetListItemAt(old))) previous->SetSelected(false, raise_event);
  // Stored before the new item is marked, so that handlers of that change already read the new
  // index.
  cur_sel_ = index;
  selectable->SetSelected(true, raise_event);
  EnsureVisible(item->GetPos());
  if (raise_event) RaiseEvent(EventType::kSelect, index, old);
  return true;
}

bool ListBox::SelectNeighbour(int delta) { return SelectFrom(cur_sel_ + delta, delta); }

bool ListBox::SelectFrom(int start, int delta) {
  const int count = GetItemCount();
  // Hidden and disabled items are stepped over: from item 1 with delta 1 and item 2 disabled, item
  // 3 is selected. Past either end the loop does not run and the selection stays.
  for (int i = start; i >= 0 && i < count; i += delta) {
    if (SelectItem(i)) return true;
  }
  return false;
}

void ListBox::HandleEvent(const EventArgs& args) {
  if (args.type == EventType::kKeyDown && IsEnabled()) {
    switch (args.key) {
      case keys::kUp:
        SelectNeighbour(-1);
        break;
      case keys::kDown:
        SelectNeighbour(1);
        break;
      case keys::kHome:
        SelectFrom(0, 1);
        break;
      case keys::kEnd:
        SelectFrom(GetItemCount() - 1, -1);
        break;
      default:
        break;
    }
  }
  ScrollableBox::HandleEvent(args);
}

bool ListBox::ScrollByWheel(const EventArgs& args) {
  if (!scroll_select_) return ScrollableBox::ScrollByWheel(args);
  SelectNeighbour(args.wheel_delta > 0 ? -1 : 1);
  return true;
}

VirtualListBox::VirtualListBox() : ListBox(std::make_unique<VirtualLayout>(), u"VirtualListBox") {}

}  // namespace ui
