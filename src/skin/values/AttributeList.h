#pragma once

// Attribute lists: the expansion of an attribute class and the
// "applyattribute" text of events, written as
//   name="value" name="value"
// with single spaces between the pairs.

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct AttributePair {
  std::u16string name;
  std::u16string value;
  bool operator==(const AttributePair&) const = default;
};

// Reads pairs from the start of |text|: the name is every character up to
// "=", which must be followed by a double quote; the value runs to the next
// double quote. When the closing quote is followed by one space and more
// text, the next pair starts right after that space; otherwise the list
// ends. A pair that breaks these rules ends the list; the pairs before it
// are returned in order.
std::vector<AttributePair> ParseAttributeList(std::u16string_view text);

// Appends one space and the pair |name|="|value|" (how a "Class" element
// collects its attributes; the caller trims the leading space at the end).
void AppendAttributePair(std::u16string& list, std::u16string_view name, std::u16string_view value);

}  // namespace ui
