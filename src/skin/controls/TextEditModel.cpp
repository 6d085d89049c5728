/*
 * Keeps a text with a caret and an anchor, the selection being what lies between them. Edits end
 * in ReplaceSelection, which collapses both to the end of the new text; deleting without a
 * selection first moves the anchor over one character. Caret moves go through SetCaret, which
 * clamps and keeps surrogate pairs whole.
 */
#include "skin/controls/TextEditModel.h"

#include <algorithm>

namespace ui {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Punctuation and surrogates count as word characters, so word moves do not stop inside a pair.
bool IsWordChar(char16_t c) { return c > u' ' && c != u'\t' && c != u'\n' && c != u'\r'; }

}  // namespace

void TextEditModel::SetText(std::u16string_view text) {
  size_t length = std::min(text.size(), limit);
  // With a limit of 3, two letters and a pair (4 units) are cut to 2, not to half a pair.
  if (length > 0 && length < text.size() && IsHighSurrogate(text[length - 1])) --length;
  text_.assign(text.substr(0, length));
  caret_ = anchor_ = text_.size();
}

std::u16string TextEditModel::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TextEditModel::SetCaret(size_t pos, bool extend) {
  pos = std::min(pos, text_.size());
  if (pos > 0 && pos < text_.size() && IsLowSurrogate(text_[pos])) --pos;
  caret_ = pos;
  if (!extend) anchor_ = pos;
}

void TextEditModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

// Between two blanks both loops stop at once and the selection is empty; right after a word, that
// word is selected.
void TextEditModel::SelectWordAt(size_t pos) {
  pos = std::min(pos, text_.size());
  size_t start = pos;
  size_t end = pos;
  while (start > 0 && IsWordChar(text_[start - 1])) --start;
  while (end < text_.size() && IsWordChar(text_[end])) ++end;
  anchor_ = start;
  caret_ = end;
}

// Checks neither read_only nor the limit; callers do that first.
bool TextEditModel::ReplaceSelection(std::u16string_view with) {
  const size_t start = SelectionStart();
  const size_t end = SelectionEnd();
  if (start == end && with.empty()) return false;
  text_.replace(start, end - start, with);
  caret_ = anchor_ = start + with.size();
  return true;
}

bool TextEditModel::Insert(std::u16string_view input) {
  if (read_only) return false;
  std::u16string filtered;
  filtered.reserve(input.size());
  for (char16_t c : input) {
    if (!multi_line && (c == u'\r' || c == u'\n')) break;  // a single line takes the first line only
    // Line ends are stored as a lone \n, which the line moves search for.
    if (c == u'\r') continue;
    if (number_only && (c < u'0' || c > u'9')) continue;
    filtered.push_back(c);
  }
  // The selection's room is freed first: limit 10, 8 units and 3 selected leave room for 5. The
  // limit may have been lowered below the text's length, hence the guard against wrapping.
  const size_t kept = text_.size() - (SelectionEnd() - SelectionStart());
  size_t room = limit > kept ? limit - kept : 0;
  if (filtered.size() > room) {
    if (room > 0 && IsHighSurrogate(filtered[room - 1])) --room;
    filtered.resize(room);
  }
  // Input that is filtered out entirely leaves the selection in place.
  if (filtered.empty()) return false;
  return ReplaceSelection(filtered);
}

size_t TextEditModel::PrevPos(size_t pos) const {
  if (pos == 0) return 0;
  --pos;
  if (pos > 0 && IsLowSurrogate(text_[pos]) && IsHighSurrogate(text_[pos - 1])) --pos;
  return pos;
}

size_t TextEditModel::NextPos(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  ++pos;
  if (pos < text_.size() && IsLowSurrogate(text_[pos]) && IsHighSurrogate(text_[pos - 1])) ++pos;
  return pos;
}

bool TextEditModel::DeleteBackward() {
  if (read_only) return false;
  // At the start of the text the anchor stays on the caret, and ReplaceSelection returns false.
  if (!HasSelection()) anchor_ = PrevPos(caret_);
  return ReplaceSelection({});
}

bool TextEditModel::DeleteForward() {
  if (read_only) return false;
  if (!HasSelection()) anchor_ = NextPos(caret_);
  return ReplaceSelection({});
}

std::u16string TextEditModel::CutSelection() {
  if (read_only || !HasSelection()) return {};
  std::u16string cut = SelectedText();
  ReplaceSelection({});
  return cut;
}

void TextEditModel::MoveLeft(bool extend) {
  // Without extending, a selection collapses to its left end instead of moving one character.
  if (HasSelection() && !extend) {
    SetCaret(SelectionStart());
    return;
  }
  SetCaret(PrevPos(caret_), extend);
}

void TextEditModel::MoveRight(bool extend) {
  if (HasSelection() && !extend) {
    SetCaret(SelectionEnd());
    return;
  }
  SetCaret(NextPos(caret_), extend);
}

// Skips blanks, then the word: in "foo bar" the caret goes from 7 to 4, then to 0.
void TextEditModel::MoveWordLeft(bool extend) {
  size_t pos = caret_;
  while (pos > 0 && !IsWordChar(text_[pos - 1])) --pos;
  while (pos > 0 && IsWordChar(text_[pos - 1])) --pos;
  SetCaret(pos, extend);
}

// Stops at the start of the next word, not the end of this one: in "foo bar", 0 goes to 4.
void TextEditModel::MoveWordRight(bool extend) {
  size_t pos = caret_;
  while (pos < text_.size() && IsWordChar(text_[pos])) ++pos;
  while (pos < text_.size() && !IsWordChar(text_[pos])) ++pos;
  SetCaret(pos, extend);
}

void TextEditModel::MoveLineStart(bool extend) {
  // Searches from before the caret, since a newline at the caret ends the current line. At 0 the
  // subtraction would wrap and search the whole text.
  const size_t newline = caret_ == 0 ? std::u16string::npos : text_.rfind(u'\n', caret_ - 1);
  SetCaret(newline == std::u16string::npos ? 0 : newline + 1, extend);
}

void TextEditModel::MoveLineEnd(bool extend) {
  const size_t newline = text_.find(u'\n', caret_);
  SetCaret(newline == std::u16string::npos ? text_.size() : newline, extend);
}

std::u16string TextEditModel::DisplayText(char16_t mask) const {
  if (mask == 0) return text_;
  return std::u16string(text_.size(), mask);
}

}  // namespace ui
