#pragma once

// The image description mini-language of image attributes:
//   a plain file name ("../public/bk/bk_shadow.png"), or
//   key='value' pairs ("file='a.png' corner='30,30,30,30' fade='128'").

#include <cstdint>
#include <string>
#include <string_view>

#include "skin/values/Geometry.h"

namespace ui {

struct ImageAttribute {
  std::u16string description;  // the whole text as set; empty means no image
  std::u16string file;         // defaults to the whole description
  Rect dest{-1, -1, -1, -1};   // relative to the control; see HasDest()
  Rect source{-1, -1, -1, -1}; // image pixels; see HasSource()
  Rect corner{};               // nine-grid margins drawn unscaled
  uint8_t fade = 255;
  bool xtiled = false;
  bool ytiled = false;
  int playcount = -1;          // passes through the frames; -1 = endless

  // Resets every field, stores |text| as description and file name, then
  // applies its pairs.
  void SetDescription(std::u16string_view text);
  // Applies the pairs of |text| on top of the current fields (the modifier
  // texts controls build while painting). A plain file name changes nothing.
  void Modify(std::u16string_view text);
  // Back to the defaults: no image.
  void Clear();

  bool IsEmpty() const { return description.empty(); }
  // "dest" counts only when none of its numbers is -1.
  bool HasDest() const;
  // "source" counts only when none of its numbers is -1.
  bool HasSource() const;

  bool operator==(const ImageAttribute&) const = default;
};

// Parses a description into a fresh attribute set.
ImageAttribute ParseImageDescription(std::u16string_view text);

// Modifier texts: "destscale='false' dest='l,t,r,b'" for parts drawn into
// a rectangle, and the same with source='l,t,r,b' (the same four numbers)
// for a progress fill cut to the filled length.
std::u16string MakeDestModifier(const Rect& dest);
std::u16string MakeDestSourceModifier(const Rect& rect);

}  // namespace ui
