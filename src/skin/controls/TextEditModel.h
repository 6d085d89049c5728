#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The editing model of a text input, without any drawing: text, caret,
// selection and the input rules (length limit, read-only, digits only,
// single line). Positions are UTF-16 indices; the caret never splits a
// surrogate pair.
class TextEditModel {
 public:
  static constexpr size_t kDefaultLimit = 32767;

  const std::u16string& text() const { return text_; }
  // Replaces the text (rules other than the limit do not apply to code);
  // the caret goes to the end.
  void SetText(std::u16string_view text);

  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::u16string SelectedText() const;
  // Moves the caret; with |extend| the selection's anchor stays.
  void SetCaret(size_t pos, bool extend = false);
  void SelectAll();
  void SelectWordAt(size_t pos);

  // Typing and pasting: replaces the selection with |input| after the rules
  // (digits only, first line only, as much as the limit allows). False when
  // nothing changed.
  bool Insert(std::u16string_view input);
  // Backspace and Delete: the selection, or one character.
  bool DeleteBackward();
  bool DeleteForward();
  // Removes the selection and hands it back (empty when read-only or none).
  std::u16string CutSelection();

  // Caret moves by characters, words and to the ends of the current line.
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void MoveWordLeft(bool extend);
  void MoveWordRight(bool extend);
  void MoveLineStart(bool extend);
  void MoveLineEnd(bool extend);

  // The text as shown: every character replaced by |mask| when |mask| is
  // not 0 (one mask per UTF-16 unit, so indices stay the same).
  std::u16string DisplayText(char16_t mask) const;

  bool read_only = false;
  bool number_only = false;
  bool multi_line = true;
  size_t limit = kDefaultLimit;

 private:
  bool ReplaceSelection(std::u16string_view with);
  size_t PrevPos(size_t pos) const;
  size_t NextPos(size_t pos) const;

  std::u16string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
};

}  // namespace ui
