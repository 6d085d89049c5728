/*
 * Turns attribute text into ordered name and value pairs, and builds such text one pair at a time;
 * neither direction escapes quotes, so a value cannot contain a double quote.
 */
#include "skin/values/AttributeList.h"

namespace ui {

std::vector<AttributePair> ParseAttributeList(std::u16string_view text) {
  std::vector<AttributePair> pairs;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find(u'=', i);
    if (eq == std::u16string_view::npos || eq + 1 >= text.size() || text[eq + 1] != u'"') break;
    // An empty value is accepted: in a="" the search starts on the closing quote, so the value's
    // length is 0.
    size_t close = text.find(u'"', eq + 2);
    if (close == std::u16string_view::npos) break;
    pairs.push_back(AttributePair{std::u16string(text.substr(i, eq - i)),
                                  std::u16string(text.substr(eq + 2, close - eq - 2))});
    // One space and more text continue the list; anything else ends it.
    if (close + 1 >= text.size() || text[close + 1] != u' ' || close + 2 >= text.size()) break;
    i = close + 2;
  }
  return pairs;
}

void AppendAttributePair(std::u16string& list, std::u16string_view name, std::u16string_view value) {
  list += u' ';
  list += name;
  list += u"=\"";
  list += value;
  list += u'"';
}

}  // namespace ui
