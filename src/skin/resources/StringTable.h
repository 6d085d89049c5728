#pragma once

// The language strings of "gdstrings.ini": id=text lines, read once.

#include <map>
#include <string>
#include <string_view>

namespace ui {

class StringTable {
 public:
  // Replaces the entries with those of |text| (UTF-8, the whole file).
  void Load(std::string_view text);
  void Clear() { entries_.clear(); }
  // The stored text with "\r" and "\n" decoded; empty when unknown.
  std::u16string Get(std::u16string_view id) const;
  size_t Size() const { return entries_.size(); }

 private:
  void AddLine(std::u16string_view line);

  std::map<std::u16string, std::u16string, std::less<>> entries_;
};

}  // namespace ui
