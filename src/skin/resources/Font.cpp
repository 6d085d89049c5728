/*
 * Builds a Pango font description from a face name, a pixel size and style flags, and keeps the
 * plain values beside it.
 */
#include "skin/resources/Font.h"

#include <algorithm>

#include "platform/Text.h"

namespace ui {

// Pango gets at least one pixel, so a size of 0 or -3 becomes 1 * PANGO_SCALE, while size_px_
// keeps the number as passed.
Font::Font(std::u16string face, int size_px, bool bold, bool underline, bool italic)
    : face_(std::move(face)),
      size_px_(size_px),
      bold_(bold),
      underline_(underline),
      italic_(italic),
      description_(pango_font_description_new()) {
  std::string family = platform::ToUtf8(face_);
  pango_font_description_set_family(description_.get(), family.c_str());
  // Pixels, not points: layouts give character heights in device pixels.
  pango_font_description_set_absolute_size(description_.get(), std::max(size_px, 1) * double{PANGO_SCALE});
  pango_font_description_set_weight(description_.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description_.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

}  // namespace ui
