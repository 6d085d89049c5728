/*
 * Makes a check box exclusive within a named group that its host keeps. An option enters the group
 * once it has both a host and a group name, whichever comes first, and leaves it on destruction or
 * a change of name. Becoming selected, or joining while selected, clears the other members.
 */
#pragma once

#include "skin/controls/CheckBox.h"

namespace ui {

// A check box in a group: selecting it clears every other option of the
// same group in the window. A click selects; it never clears.
template <typename Base>
class OptionTemplate : public CheckBoxTemplate<Base> {
 public:
  ~OptionTemplate() override {
    if (this->GetHost() && !group_.empty()) this->GetHost()->RemoveOptionFromGroup(group_, this);
  }

  std::u16string_view GetClassName() const override { return this->kIsBox ? u"OptionBox" : u"Option"; }

  const std::u16string& GetGroup() const { return group_; }

  void SetGroup(const std::u16string& group) {
    if (group == group_) return;
    // The old group must be left while group_ still holds its name.
    if (this->GetHost() && !group_.empty()) this->GetHost()->RemoveOptionFromGroup(group_, this);
    group_ = group;
    JoinGroup();
  }

 protected:
  static const AttributeTable<OptionTemplate>& Attributes() {
    static const AttributeTable<OptionTemplate> table = [] {
      AttributeTable<OptionTemplate> t(CheckBoxTemplate<Base>::Attributes());
      t.Add(u"group", [](OptionTemplate& c, const std::u16string& value) { c.SetGroup(value); });
      return t;
    }();
    return table;
  }
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void Activate() override {
    // SetSelected may run handlers that destroy this option, so the flag is tested before the
    // button's part of the click follows.
    const std::weak_ptr<base::WeakFlag> alive = this->GetWeakFlag();
    this->SetSelected(true);
    if (!alive.expired()) ButtonTemplate<Base>::Activate();
  }

  void OnSelectedChanged() override {
    // Each option cleared by ClearOthers comes back here unselected and does nothing, which ends
    // the recursion.
    if (this->IsSelected()) ClearOthers();
  }

  void OnHostChanged() override {
    CheckBoxTemplate<Base>::OnHostChanged();
    JoinGroup();
  }

 private:
  void JoinGroup() {
    if (!this->GetHost() || group_.empty()) return;
    this->GetHost()->AddOptionToGroup(group_, this);
    // The newcomer wins: a selected option that joins clears the one selected before it.
    if (this->IsSelected()) ClearOthers();
  }

  void ClearOthers() {
    if (!this->GetHost() || group_.empty()) return;
    for (Control* other : this->GetHost()->GetOptionGroup(group_)) {
      if (other == this) continue;
      if (auto* selectable = dynamic_cast<Selectable*>(other)) selectable->SetSelected(false);
    }
  }

  std::u16string group_;
};

using Option = OptionTemplate<Control>;
using OptionBox = OptionTemplate<Box>;

}  // namespace ui
