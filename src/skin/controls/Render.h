#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>

#include "skin/values/Geometry.h"
#include "skin/values/ImageAttribute.h"
#include "skin/values/ValueReader.h"

namespace ui {

class Font;
class Image;

// How a text control lays out its text.
struct TextStyle {
  HorAlign hor_align = HorAlign::kLeft;
  VerAlign ver_align = VerAlign::kTop;
  bool end_ellipsis = true;
  bool single_line = true;
  // With wrapped text, only lines that fit completely are shown.
  bool line_limit = false;
};

struct PangoLayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using PangoLayoutPtr = std::unique_ptr<PangoLayout, PangoLayoutDeleter>;

// Cairo and Pango drawing for controls. Colours are ARGB; 0 paints nothing.
namespace render {

void SetSourceColor(cairo_t* cr, Color color);
// A rectangle path, with corners rounded by an ellipse of |round| when both
// of its sides are positive.
void RectPath(cairo_t* cr, const Rect& rect, Size round);
void FillRect(cairo_t* cr, const Rect& rect, Color color, Size round = {});
// A vertical gradient from |top| to |bottom|.
void FillGradient(cairo_t* cr, const Rect& rect, Color top, Color bottom, Size round = {});
// A border of |width| pixels drawn inside |rect|.
void DrawBorder(cairo_t* cr, const Rect& rect, int width, Color color, Size round = {});

// Draws frame |frame| of |image| for a control at |control|: "dest" relative
// to the control (else the whole control), "source" in image pixels (else the
// whole image), nine-grid "corner", "fade", and tiling of the middle piece.
void DrawImage(cairo_t* cr, const Image& image, size_t frame, const Rect& control,
               const ImageAttribute& attribute);

// A Pango layout of |text| in |font| for a box |width| pixels wide (width
// <= 0: unlimited) and, when |height| > 0, that many pixels high. |cr| may be
// null for measuring.
PangoLayoutPtr MakeTextLayout(cairo_t* cr, const std::u16string& text, const Font* font,
                              const TextStyle& style, int width, int height = -1);
// The pixel size |text| needs; |width| <= 0 means no limit (single line).
Size MeasureText(const std::u16string& text, const Font* font, const TextStyle& style, int width);
// Draws |text| inside |rect| with the alignment, wrapping and ellipsis of |style|.
void DrawText(cairo_t* cr, const Rect& rect, const std::u16string& text, const Font* font,
              Color color, const TextStyle& style);

// UTF-16 index <-> UTF-8 byte index of the same text (Pango works in bytes).
int Utf16ToUtf8Index(const std::u16string& text, size_t index16);
size_t Utf8ToUtf16Index(const std::u16string& text, int index8);

}  // namespace render
}  // namespace ui
