#pragma once

#include <compare>
#include <string>
#include <string_view>

// The engine's string: UTF-16, convertible to and from std::u16string, and to
// and from UTF-8 at the engine's edges (never fails: ill-formed input becomes
// U+FFFD).
class CefString {
 public:
  CefString() = default;
  CefString(std::u16string text) : text_(std::move(text)) {}
  CefString(const char16_t* text) : text_(text ? text : u"") {}
  CefString(std::u16string_view text) : text_(text) {}
  // UTF-8.
  CefString(const std::string& utf8) { FromString(utf8); }
  CefString(const char* utf8) { FromString(utf8 ? std::string_view(utf8) : std::string_view()); }
  CefString(std::string_view utf8) { FromString(utf8); }

  // UTF-8 copy.
  std::string ToString() const;
  const std::u16string& ToString16() const { return text_; }
  operator const std::u16string&() const { return text_; }
  void FromString(std::string_view utf8);

  const char16_t* c_str() const { return text_.c_str(); }
  size_t length() const { return text_.length(); }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }

  friend bool operator==(const CefString& a, const CefString& b) = default;
  friend std::strong_ordering operator<=>(const CefString& a, const CefString& b) {
    return a.text_.compare(b.text_) <=> 0;
  }

 private:
  std::u16string text_;
};
