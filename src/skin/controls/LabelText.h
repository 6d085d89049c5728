#pragma once

#include <cairo.h>

#include <string>

#include "skin/controls/AttributeTable.h"
#include "skin/controls/Render.h"
#include "skin/values/Geometry.h"
#include "skin/values/ValueReader.h"

namespace ui {

// The text of a text control and how it is drawn: text or text id, font,
// colour per state, padding and text style. Shared by the label family over
// plain controls and over containers.
class LabelText {
 public:
  // Normal and disabled colours start as the default text colour names.
  LabelText();

  // Applies a text attribute; false when |name| is not one.
  bool SetAttribute(const std::u16string& name, const std::u16string& value);
  // Whether the text attribute |name| can change the size the text needs.
  static bool ChangesSize(std::u16string_view name);

  // The literal text, or the string table's text for the id while it is empty.
  std::u16string GetText() const;
  void SetText(const std::u16string& text) { text_ = text; }
  const std::u16string& GetFontId() const { return font_id_; }
  const Font* GetFont() const;
  const std::u16string& GetTextColor(ControlState state) const;
  void SetTextColor(ControlState state, const std::u16string& name);
  const Rect& GetPadding() const { return padding_; }
  TextStyle& style() { return style_; }
  const TextStyle& style() const { return style_; }

  // The size the text needs with its padding, offered |available|.
  Size Measure(Size available) const;
  // Draws the text inside |rect| less the padding. |color_name| overrides
  // the state colour when not empty.
  void Paint(cairo_t* cr, const Rect& rect, ControlState state, const std::u16string& color_name = {}) const;

  // The "align" word rules of text controls.
  static void ApplyAlignWords(std::u16string_view value, TextStyle* style);

 private:
  static const AttributeTable<LabelText>& Attributes();

  std::u16string text_;
  std::u16string text_id_;
  std::u16string font_id_;
  std::u16string colors_[kControlStateCount];
  Rect padding_;
  TextStyle style_;
};

}  // namespace ui
