/*
 * Keeps a label's text settings, measures the text and draws it. Attributes arrive by name through
 * one shared table and only store values; text, font and colours are looked up by id or name when
 * measuring or painting. Repainting and arranging are left to the owning control.
 */
#include "skin/controls/LabelText.h"

#include <algorithm>

#include "skin/resources/GlobalManager.h"

namespace ui {

// The other states stay empty, and Paint gives them the normal colour.
LabelText::LabelText() {
  colors_[static_cast<int>(ControlState::kNormal)] = GlobalManager::GetDefaultTextColor();
  colors_[static_cast<int>(ControlState::kDisabled)] = GlobalManager::GetDefaultDisabledTextColor();
}

const AttributeTable<LabelText>& LabelText::Attributes() {
  static const AttributeTable<LabelText> table = [] {
    AttributeTable<LabelText> t;
    using Value = const std::u16string&;
    t.Add(u"text", [](LabelText& l, Value v) { l.text_ = v; });
    t.Add(u"textid", [](LabelText& l, Value v) { l.text_id_ = v; });
    t.Add(u"font", [](LabelText& l, Value v) { l.font_id_ = v; });
    t.AddPerState(u"", u"textcolor", [](LabelText& l, ControlState state, Value v) { l.SetTextColor(state, v); });
    // The padding is clamped as it is stored, which keeps the sums in Measure small.
    t.Add(u"textpadding", [](LabelText& l, Value v) { l.padding_ = ClampCoordinates(ReadRect(v)); });
    t.Add(u"align", [](LabelText& l, Value v) { ApplyAlignWords(v, &l.style_); });
    t.Add(u"endellipsis", [](LabelText& l, Value v) { l.style_.end_ellipsis = ReadBool(v); });
    t.Add(u"singleline", [](LabelText& l, Value v) { l.style_.single_line = ReadBool(v); });
    t.Add(u"linelimit", [](LabelText& l, Value v) { l.style_.line_limit = ReadBool(v); });
    return t;
  }();
  return table;
}

bool LabelText::SetAttribute(const std::u16string& name, const std::u16string& value) {
  return Attributes().Apply(*this, name, value);
}

bool LabelText::ChangesSize(std::u16string_view name) {
  return name == u"text" || name == u"textid" || name == u"font" || name == u"textpadding";
}

void LabelText::ApplyAlignWords(std::u16string_view value, TextStyle* style) {
  // Looks for a piece of text, not a whole word, so "vcenter" also counts as "center". An axis
  // that no word mentions keeps its alignment.
  const auto has = [value](std::u16string_view word) { return value.find(word) != std::u16string_view::npos; };
  // Each test on its own; later ones win. "vcenter" also centres across.
  if (has(u"left")) style->hor_align = HorAlign::kLeft;
  if (has(u"center")) style->hor_align = HorAlign::kCenter;
  if (has(u"right")) style->hor_align = HorAlign::kRight;
  if (has(u"top")) style->ver_align = VerAlign::kTop;
  // Comes after the horizontal tests, so "right vcenter" ends up centred on both axes. "bottom
  // vcenter" is centred across and, by the last test, at the bottom.
  if (has(u"vcenter")) {
    style->ver_align = VerAlign::kCenter;
    style->hor_align = HorAlign::kCenter;
  }
  if (has(u"bottom")) style->ver_align = VerAlign::kBottom;
}

std::u16string LabelText::GetText() const { return text_.empty() ? GlobalManager::GetText(text_id_) : text_; }

const Font* LabelText::GetFont() const { return GlobalManager::GetFont(font_id_); }

const std::u16string& LabelText::GetTextColor(ControlState state) const {
  return colors_[static_cast<int>(state)];
}

void LabelText::SetTextColor(ControlState state, const std::u16string& name) {
  colors_[static_cast<int>(state)] = name;
}

Size LabelText::Measure(Size available) const {
  // Padding wider than the space offered leaves a width of 0, not a negative one.
  const int width = std::max(0, available.cx - padding_.left - padding_.right);
  const std::u16string text = GetText();
  // Empty text still takes up its padding. With 10 left and right, 200 available offers the text
  // 180; if it needs 60, the result is 80.
  Size size = text.empty() ? Size{} : render::MeasureText(text, GetFont(), style_, width);
  size.cx += padding_.left + padding_.right;
  size.cy += padding_.top + padding_.bottom;
  return size;
}

void LabelText::Paint(cairo_t* cr, const Rect& rect, ControlState state, const std::u16string& color_name) const {
  const std::u16string text = GetText();
  if (text.empty()) return;
  std::u16string name = color_name;
  // The first name that isn't empty wins: the override, then the state's colour, then the normal
  // one.
  if (name.empty()) name = colors_[static_cast<int>(state)];
  if (name.empty()) name = colors_[static_cast<int>(ControlState::kNormal)];
  Rect area = rect;
  area.Deflate(padding_);
  render::DrawText(cr, area, text, GetFont(), GlobalManager::ResolveColor(name), style_);
}

}  // namespace ui
