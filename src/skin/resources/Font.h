#pragma once

// A font of the font table: a Pango font description whose size is in
// pixels, plus the underline flag (Pango keeps underline as a text
// attribute, not as part of the description).

#include <pango/pango.h>

#include <memory>
#include <string>

namespace ui {

class Font {
 public:
  // |face| is used as given (the caller maps "system" to the desktop family).
  Font(std::u16string face, int size_px, bool bold, bool underline, bool italic);

  // Owned by the font; valid while it lives.
  const PangoFontDescription* Description() const { return description_.get(); }
  const std::u16string& Face() const { return face_; }
  int Size() const { return size_px_; }
  bool Bold() const { return bold_; }
  bool Underline() const { return underline_; }
  bool Italic() const { return italic_; }

 private:
  struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
  };

  std::u16string face_;
  int size_px_;
  bool bold_;
  bool underline_;
  bool italic_;
  std::unique_ptr<PangoFontDescription, DescriptionFree> description_;
};

}  // namespace ui
