#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "skin/values/ValueReader.h"

namespace ui {

// The layout attribute setters of one class |C|, by attribute name. A name
// the table does not own goes to the class's parts (its layout, its text),
// then on to the table of the base class, so that a derived class's names
// win over its bases'. Tables are built once per class and never change.
template <typename C>
class AttributeTable {
 public:
  using Setter = std::function<void(C& target, const std::u16string& value)>;
  using StateSetter = std::function<void(C& target, ControlState state, const std::u16string& value)>;
  // An inner part that owns further names; false when it does not own |name|.
  using Part = std::function<bool(C& target, const std::u16string& name, const std::u16string& value)>;

  // The table of a class without a base class of its own.
  AttributeTable() = default;
  // The table of a class derived from |Base|.
  template <typename Base>
  explicit AttributeTable(const AttributeTable<Base>& base)
      : base_([&base](C& target, const std::u16string& name, const std::u16string& value) {
          return base.Apply(target, name, value);
        }) {}

  AttributeTable& Add(std::u16string_view name, Setter setter) {
    setters_.insert_or_assign(std::u16string(name), std::move(setter));
    return *this;
  }

  // One name per state word: |prefix| + "normal"/"hot"/"pushed"/"disabled" + |suffix|.
  AttributeTable& AddPerState(std::u16string_view prefix, std::u16string_view suffix, const StateSetter& setter) {
    for (size_t i = 0; i < std::size(kControlStateWords); ++i) {
      const auto state = static_cast<ControlState>(i);
      std::u16string name(prefix);
      name.append(kControlStateWords[i]).append(suffix);
      Add(name, [setter, state](C& target, const std::u16string& value) { setter(target, state, value); });
    }
    return *this;
  }

  // Runs after each of this table's own setters (a repaint, a new
  // arrangement); not after its parts' or its base classes' setters.
  AttributeTable& AfterEach(std::function<void(C& target)> after) {
    after_each_ = std::move(after);
    return *this;
  }

  AttributeTable& AddPart(Part part) {
    parts_.push_back(std::move(part));
    return *this;
  }

  // Applies |value| through the first class in the chain that owns |name|;
  // false when none does.
  bool Apply(C& target, const std::u16string& name, const std::u16string& value) const {
    if (const auto found = setters_.find(name); found != setters_.end()) {
      found->second(target, value);
      if (after_each_) after_each_(target);
      return true;
    }
    for (const Part& part : parts_) {
      if (part(target, name, value)) return true;
    }
    return base_ && base_(target, name, value);
  }

 private:
  std::unordered_map<std::u16string, Setter> setters_;
  std::vector<Part> parts_;
  std::function<void(C&)> after_each_;
  Part base_;
};

}  // namespace ui
