/*
 * Reads image descriptions, which are either a plain file name or a run of key='value' pairs, into
 * an ImageAttribute. SetDescription starts from defaults and takes the whole text as the file
 * until a pair names another, while Modify lays pairs over the values already there. The two
 * modifier builders write text in the same syntax, ready for Modify.
 */
#include "skin/values/ImageAttribute.h"

#include <string>

#include "skin/values/ValueReader.h"

namespace ui {

namespace {

bool IsSpace(char16_t c) {
  return c <= 32;
}

void ApplyPair(ImageAttribute& image, std::u16string_view key, std::u16string_view value) {
  if (key == u"file" || key == u"res") {
    image.file.assign(value);
  } else if (key == u"dest") {
    // Offsets from the control's position, held like the other layout
    // lengths so that adding the two never overflows.
    image.dest = ClampCoordinates(ReadRect(value));
  } else if (key == u"source") {
    // Clamping leaves -1 unchanged, which HasSource needs to recognise an unset side.
    image.source = ClampCoordinates(ReadRect(value));
  } else if (key == u"corner") {
    image.corner = ClampCoordinates(ReadRect(value));
  } else if (key == u"fade") {
    // Only the low byte is kept, so 300 becomes 44 and 256 becomes 0.
    image.fade = static_cast<uint8_t>(ReadUnsigned(value) & 0xFF);
  } else if (key == u"xtiled") {
    image.xtiled = ReadBool(value);
  } else if (key == u"ytiled") {
    image.ytiled = ReadBool(value);
  } else if (key == u"playcount") {
    image.playcount = ReadInt(value);
  }
  // "destscale" and unknown keys: accepted without effect.
}

// Reads key='value' pairs until the text breaks the syntax; the pairs read
// before the break stay applied.
void ApplyPairs(ImageAttribute& image, std::u16string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && IsSpace(text[i])) ++i;
    size_t key_start = i;
    while (i < n && text[i] != u'=' && !IsSpace(text[i])) ++i;
    std::u16string_view key = text.substr(key_start, i - key_start);
    while (i < n && IsSpace(text[i])) ++i;
    // A plain name such as "bg.png" ends here: the key scan reaches the end without "=", nothing
    // is applied, and the file set by SetDescription stands.
    if (i >= n || text[i] != u'=') return;
    ++i;
    while (i < n && IsSpace(text[i])) ++i;
    if (i >= n || text[i] != u'\'') return;
    size_t value_start = ++i;
    size_t close = text.find(u'\'', value_start);
    if (close == std::u16string_view::npos) return;
    std::u16string_view value = text.substr(value_start, close - value_start);
    // An empty value is skipped, so file='' keeps the earlier file.
    if (!value.empty()) ApplyPair(image, key, value);
    i = close + 1;
    // A space must follow the closing quote directly, with more text after it; a tab or comma
    // there ends the reading.
    if (i + 1 >= n || text[i] != u' ') return;
    ++i;
  }
}

std::u16string RectText(const Rect& r) {
  std::string s = std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
                  std::to_string(r.bottom);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

void ImageAttribute::SetDescription(std::u16string_view text) {
  // |text| must not be a view of this object's own strings, since they are replaced here before it
  // is read.
  Clear();
  description.assign(text);
  file.assign(text);
  ApplyPairs(*this, text);
}

void ImageAttribute::Modify(std::u16string_view text) {
  ApplyPairs(*this, text);
}

void ImageAttribute::Clear() {
  *this = ImageAttribute{};
}

bool ImageAttribute::HasDest() const {
  // One side of -1 is enough to count as unset, so 0,0,-1,20 is no destination.
  return dest.left != -1 && dest.top != -1 && dest.right != -1 && dest.bottom != -1;
}

bool ImageAttribute::HasSource() const {
  return source.left != -1 && source.top != -1 && source.right != -1 && source.bottom != -1;
}

ImageAttribute ParseImageDescription(std::u16string_view text) {
  ImageAttribute image;
  image.SetDescription(text);
  return image;
}

std::u16string MakeDestModifier(const Rect& dest) {
  return u"destscale='false' dest='" + RectText(dest) + u"'";
}

std::u16string MakeDestSourceModifier(const Rect& rect) {
  std::u16string numbers = RectText(rect);
  return u"destscale='false' dest='" + numbers + u"' source='" + numbers + u"'";
}

}  // namespace ui
