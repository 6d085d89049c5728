/*
 * Draws filled shapes, borders, nine-grid images and text with Cairo and Pango, and measures text
 * without a surface. Shapes share RectPath for their outline, images are cut into pieces for
 * DrawPiece, and measuring and drawing text both build their layout in MakeTextLayout, so that
 * they agree on font and wrapping. The drawing functions that change clip, source or matrix do so
 * between cairo_save and cairo_restore, which leaves the caller's state as it was.
 */
#include "skin/controls/Render.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Text.h"
#include "skin/resources/Font.h"
#include "skin/resources/GlobalManager.h"
#include "skin/resources/Image.h"

namespace ui::render {
namespace {

// One context for measuring without a surface; Pango contexts are cheap to
// keep and the UI thread is the only user.
PangoContext* MeasureContext() {
  static PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  return context;
}

// A null font stands for the default one. The result may still be null, in which case
// MakeTextLayout sets no description and Pango's own default applies.
const PangoFontDescription* FontDescription(const Font* font) {
  if (!font) font = GlobalManager::GetFont({});
  return font ? font->Description() : nullptr;
}

PangoAlignment ToPango(HorAlign align) {
  switch (align) {
    case HorAlign::kCenter:
      return PANGO_ALIGN_CENTER;
    case HorAlign::kRight:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

// Cairo surfaces and patterns are reference counted: the deleters drop only our reference, and a
// pattern holds its own on its surface.
struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

// Draws |src| (image pixels) of |surface| into |dst|, stretched, or repeated
// along the tiled directions.
void DrawPiece(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, bool xtiled,
               bool ytiled, double alpha) {
  // Grid pieces are often empty; leaving here also keeps the scales below from dividing by zero.
  if (src.IsEmpty() || dst.IsEmpty()) return;
  std::unique_ptr<cairo_surface_t, SurfaceRelease> piece(
      cairo_surface_create_for_rectangle(surface, src.left, src.top, src.Width(), src.Height()));
  std::unique_ptr<cairo_pattern_t, PatternRelease> pattern(cairo_pattern_create_for_surface(piece.get()));
  // Padding repeats the edge pixels, so that a stretched piece does not fade out at its borders.
  // Repeat works in both directions, but a direction that is not tiled is scaled to span the
  // source just once.
  cairo_pattern_set_extend(pattern.get(), xtiled || ytiled ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  const double sx = xtiled ? 1.0 : static_cast<double>(src.Width()) / dst.Width();
  const double sy = ytiled ? 1.0 : static_cast<double>(src.Height()) / dst.Height();
  // The pattern matrix maps target to source, the inverse of the drawing scale. A source 10 wide
  // drawn into 40 from x = 100 has sx = 0.25, and x = 120 reads source pixel (120 - 100) * 0.25 =
  // 5.
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, sx, sy);
  cairo_matrix_translate(&matrix, -dst.left, -dst.top);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_save(cr);
  // The pattern has no end of its own, so the clip is what confines the paint to dst.
  cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
  cairo_clip(cr);
  cairo_set_source(cr, pattern.get());
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// The four stops of a nine-grid span from |low| to |high| with corner widths
// |first| and |last|: corners wider than the span are cut to it, so that no
// piece reaches outside the span (outside the image, for the source).
std::array<int, 4> GridStops(int low, int high, int first, int last) {
  // A span 0 to 100 with corners 10 and 20 gives {0, 10, 80, 100}. When both do not fit, the first
  // corner wins: 0 to 10 with 8 and 8 gives {0, 8, 8, 10}, with an empty middle. Requires low <=
  // high, which DrawImage ensures by returning early on empty rectangles.
  const int inner_low = std::clamp(low + first, low, high);
  const int inner_high = std::clamp(high - last, inner_low, high);
  return {low, inner_low, inner_high, high};
}

// A source that lies wholly outside the image becomes empty, and DrawImage then draws nothing. One
// that lies partly outside is cut, and the rest is stretched over the whole target.
Rect ClampToImage(Rect r, int width, int height) {
  r.left = std::clamp(r.left, 0, width);
  r.right = std::clamp(r.right, 0, width);
  r.top = std::clamp(r.top, 0, height);
  r.bottom = std::clamp(r.bottom, 0, height);
  return r;
}

}  // namespace

// The colour is packed as 0xAARRGGBB with alpha not multiplied in: 0x80FF0000 is red at 128 / 255,
// about half opaque.
void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                        (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

void RectPath(cairo_t* cr, const Rect& rect, Size round) {
  const double x = rect.left;
  const double y = rect.top;
  const double w = rect.Width();
  const double h = rect.Height();
  if (round.cx <= 0 || round.cy <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // The round size is the full width and height of the corner ellipse, so 20 gives a radius of 10.
  // Half the side is the limit, since larger corners would overlap: a rectangle 12 wide gets at
  // most 6.
  const double rx = std::min(round.cx / 2.0, w / 2.0);
  const double ry = std::min(round.cy / 2.0, h / 2.0);
  // Without a new sub-path, the first arc would be joined by a line to the caller's current point.
  cairo_new_sub_path(cr);
  // Each corner is a quarter of an ellipse: scale a unit arc.
  const double corners[4][3] = {{x + w - rx, y + ry, -M_PI / 2},
                                {x + w - rx, y + h - ry, 0},
                                {x + rx, y + h - ry, M_PI / 2},
                                {x + rx, y + ry, M_PI}};
  // The corners run clockwise from the top right, and cairo_arc draws the straight side from the
  // end of the previous one. The scale is undone after each arc, so a later stroke keeps an even
  // line width.
  for (const auto& c : corners) {
    cairo_save(cr);
    cairo_translate(cr, c[0], c[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

void FillRect(cairo_t* cr, const Rect& rect, Color color, Size round) {
  if (color == 0 || rect.IsEmpty()) return;
  cairo_save(cr);
  SetSourceColor(cr, color);
  RectPath(cr, rect, round);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The colours run from the top edge to the bottom edge. Unlike FillRect, a colour of 0 is not
// skipped, because one end may be meant to fade to transparent.
void FillGradient(cairo_t* cr, const Rect& rect, Color top, Color bottom, Size round) {
  if (rect.IsEmpty()) return;
  std::unique_ptr<cairo_pattern_t, PatternRelease> pattern(
      cairo_pattern_create_linear(0, rect.top, 0, rect.bottom));
  auto stop = [&](double offset, Color c) {
    cairo_pattern_add_color_stop_rgba(pattern.get(), offset, ((c >> 16) & 0xFF) / 255.0,
                                      ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                      ((c >> 24) & 0xFF) / 255.0);
  };
  stop(0, top);
  stop(1, bottom);
  cairo_save(cr);
  cairo_set_source(cr, pattern.get());
  RectPath(cr, rect, round);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawBorder(cairo_t* cr, const Rect& rect, int width, Color color, Size round) {
  if (color == 0 || width <= 0 || rect.IsEmpty()) return;
  cairo_save(cr);
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, width);
  // Stroke along the middle of the border so that it lies inside the rect.
  const double half = width / 2.0;
  // With a width of 4, a rectangle from 0 to 100 becomes a path from 2 to 98, whose stroke covers
  // 0 to 4 and 96 to 100. The shift is made in the matrix because Rect holds whole pixels and half
  // may be a fraction.
  cairo_translate(cr, half, half);
  RectPath(cr, Rect{rect.left, rect.top, rect.right - width, rect.bottom - width}, round);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawImage(cairo_t* cr, const Image& image, size_t frame, const Rect& control,
               const ImageAttribute& attribute) {
  if (frame >= image.FrameCount()) frame = 0;
  cairo_surface_t* surface = image.Surface(frame);
  Rect src{0, 0, image.Width(), image.Height()};
  if (attribute.HasSource()) src = ClampToImage(attribute.source, image.Width(), image.Height());
  Rect dst = control;
  if (attribute.HasDest()) {
    dst = attribute.dest;
    // The destination is given relative to the control, the source in image pixels.
    dst.Offset(control.left, control.top);
  }
  if (src.IsEmpty() || dst.IsEmpty() || attribute.fade == 0) return;
  const double alpha = attribute.fade / 255.0;
  // Corners thus keep their size while the pieces between them stretch: an image 30 wide with
  // corners of 10, drawn 100 wide, has columns of 10, 80 and 10. Without corners the outer pieces
  // are empty and the middle one is the whole image.
  const Rect& c = attribute.corner;
  // Nine pieces; the corner widths are the same in image and target pixels.
  const std::array<int, 4> sx = GridStops(src.left, src.right, c.left, c.right);
  const std::array<int, 4> sy = GridStops(src.top, src.bottom, c.top, c.bottom);
  const std::array<int, 4> dx = GridStops(dst.left, dst.right, c.left, c.right);
  const std::array<int, 4> dy = GridStops(dst.top, dst.bottom, c.top, c.bottom);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const bool middle = row == 1 && col == 1;
      DrawPiece(cr, surface, Rect{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                Rect{dx[col], dy[row], dx[col + 1], dy[row + 1]}, middle && attribute.xtiled,
                middle && attribute.ytiled, alpha);
    }
  }
}

// Without a cr the layout uses the measuring context. A width of zero or less leaves the lines
// unbounded, and then no ellipsis is set either.
PangoLayoutPtr MakeTextLayout(cairo_t* cr, const std::u16string& text, const Font* font,
                              const TextStyle& style, int width, int height) {
  PangoLayoutPtr layout(cr ? pango_cairo_create_layout(cr) : pango_layout_new(MeasureContext()));
  const std::string utf8 = platform::ToUtf8(text);
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  if (const PangoFontDescription* description = FontDescription(font)) {
    pango_layout_set_font_description(layout.get(), description);
  }
  if (font && font->Underline()) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    // The layout keeps its own reference to the list, so ours is released here.
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_alignment(layout.get(), ToPango(style.hor_align));
  // Pango counts in 1/1024 pixel in an int: wider boxes are as good as
  // unbounded.
  constexpr int kMaxPangoPixels = G_MAXINT / PANGO_SCALE;
  width = std::min(width, kMaxPangoPixels);
  height = std::min(height, kMaxPangoPixels);
  if (width > 0) pango_layout_set_width(layout.get(), width * PANGO_SCALE);
  if (style.single_line) {
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    if (width > 0 && style.end_ellipsis) pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  } else {
    // Lines break between words, and inside a word only when it is too long for a line.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    if (width > 0 && height > 0 && style.end_ellipsis) {
      pango_layout_set_height(layout.get(), height * PANGO_SCALE);
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
  }
  return layout;
}

Size MeasureText(const std::u16string& text, const Font* font, const TextStyle& style, int width) {
  TextStyle measure = style;
  // An ellipsis would shorten the text to the width, while callers need its full size. For a
  // single line the width is ignored altogether.
  measure.end_ellipsis = false;
  PangoLayoutPtr layout = MakeTextLayout(nullptr, text, font, measure, style.single_line ? -1 : width);
  int w = 0;
  int h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  return Size{w, h};
}

void DrawText(cairo_t* cr, const Rect& rect, const std::u16string& text, const Font* font, Color color,
              const TextStyle& style) {
  if (text.empty() || color == 0 || rect.IsEmpty()) return;
  PangoLayoutPtr layout = MakeTextLayout(cr, text, font, style, rect.Width(), rect.Height());
  int text_height = 0;
  if (!style.single_line && style.line_limit) {
    // Keep only the lines that fit completely.
    const int count = pango_layout_get_line_count(layout.get());
    int shown = 0;
    for (int i = 0; i < count; ++i) {
      PangoRectangle logical;
      pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(layout.get(), i), nullptr, &logical);
      if (text_height + logical.height > rect.Height()) break;
      text_height += logical.height;
      ++shown;
    }
    if (shown == 0) return;
    if (shown < count) {
      PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), shown);
      // The text is copied because pango_layout_set_text replaces the buffer that Pango returned.
      // The start of the first hidden line is a byte offset, so it serves as the length to keep.
      const std::string utf8 = pango_layout_get_text(layout.get());
      pango_layout_set_text(layout.get(), utf8.c_str(), line->start_index);
    }
  }
  int text_width = 0;
  // Measured again, since the text may just have been cut.
  pango_layout_get_pixel_size(layout.get(), &text_width, &text_height);
  int x = rect.left;
  if (rect.Width() > 0 && style.single_line && text_width < rect.Width()) {
    // A single line has no Pango width when it fits; align it ourselves.
    if (style.hor_align == HorAlign::kCenter) x += (rect.Width() - text_width) / 2;
    if (style.hor_align == HorAlign::kRight) x += rect.Width() - text_width;
    // The layout was given the rectangle's width, so Pango would align a second time. For a text
    // 40 wide centred in 100, x has already moved by 30 and Pango would add another 30.
    pango_layout_set_width(layout.get(), -1);
  }
  int y = rect.top;
  // Text higher than the rectangle gets a negative offset: 30 in 20 starts 5 above it, and the
  // clip cuts both ends evenly.
  if (style.ver_align == VerAlign::kCenter) y += (rect.Height() - text_height) / 2;
  if (style.ver_align == VerAlign::kBottom) y += rect.Height() - text_height;
  cairo_save(cr);
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_clip(cr);
  SetSourceColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

// Pango counts positions in UTF-8 bytes, the controls' strings in UTF-16 units. Converting the
// prefix and taking its length gives the index: in "aé", 2 units become 3 bytes. An index past the
// end counts as the end.
int Utf16ToUtf8Index(const std::u16string& text, size_t index16) {
  index16 = std::min(index16, text.size());
  return static_cast<int>(platform::ToUtf8(std::u16string_view(text).substr(0, index16)).size());
}

// The reverse way: byte 3 of "aé" gives 2. The index should lie at the start of a character,
// because the prefix is cut there before it is converted.
size_t Utf8ToUtf16Index(const std::u16string& text, int index8) {
  const std::string utf8 = platform::ToUtf8(text);
  index8 = std::clamp(index8, 0, static_cast<int>(utf8.size()));
  return platform::FromUtf8(std::string_view(utf8).substr(0, index8)).size();
}

}  // namespace ui::render
