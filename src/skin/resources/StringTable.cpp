#include "skin/resources/StringTable.h"

#include <vector>

#include "platform/Text.h"

namespace ui {

namespace {

// The file was once read with a 4,096-byte line buffer: longer lines arrive
// in pieces of at most 4,095 bytes, each taken as a line of its own.
constexpr size_t kMaxPiece = 4095;

// Space and every code from 0 to 29.
bool IsLineSpace(char16_t c) {
  return c == u' ' || c <= 29;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsLineSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsLineSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Pieces between runs of "="; empty pieces are dropped. Stops counting at
// three since only two pieces make a usable line.
size_t SplitAtEquals(std::u16string_view line, std::u16string_view* pieces) {
  size_t count = 0;
  size_t i = 0;
  while (i < line.size() && count < 3) {
    while (i < line.size() && line[i] == u'=') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != u'=') ++i;
    if (i > start) pieces[count++] = line.substr(start, i - start);
  }
  return count;
}

void ReplaceAll(std::u16string& s, std::u16string_view from, char16_t to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::u16string::npos) {
    s.replace(pos, from.size(), 1, to);
    ++pos;
  }
}

}  // namespace

void StringTable::Load(std::string_view text) {
  entries_.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t newline = text.find('\n', i);
    size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    if (end - i > kMaxPiece) end = i + kMaxPiece;
    std::string_view piece = text.substr(i, end - i);
    i = end;
    // A NUL ends the piece, as it ends a C string.
    piece = piece.substr(0, piece.find('\0'));
    AddLine(platform::FromUtf8(piece));
  }
}

void StringTable::AddLine(std::u16string_view line) {
  line = Trim(line);
  if (line.empty()) return;
  std::u16string_view pieces[3];
  if (SplitAtEquals(line, pieces) != 2) return;
  std::u16string_view id = Trim(pieces[0]);
  std::u16string_view text = Trim(pieces[1]);
  if (id.empty() || text.empty() || id.find(u';') != std::u16string_view::npos) return;
  entries_.insert_or_assign(std::u16string(id), std::u16string(text));
}

std::u16string StringTable::Get(std::u16string_view id) const {
  if (id.empty()) return {};
  auto it = entries_.find(id);
  if (it == entries_.end()) return {};
  std::u16string text = it->second;
  ReplaceAll(text, u"\\r", u'\r');
  ReplaceAll(text, u"\\n", u'\n');
  return text;
}

}  // namespace ui
