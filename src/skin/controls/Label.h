/*
 * Adds text to a base control by holding a LabelText and linking it to the base's attributes,
 * measuring and painting. Attributes go to the base's table extended by the text attributes, and a
 * change asks for a repaint and, where the size may differ, a new arrangement.
 */
#pragma once

#include <type_traits>

#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/controls/LabelText.h"

namespace ui {

// Text over a plain control ("Label") or over a container ("LabelBox").
template <typename Base>
class LabelTemplate : public Base {
 public:
  // Chosen at compile time from the base: it decides the class name and whether the label starts
  // out sized to its text.
  static constexpr bool kIsBox = std::is_base_of_v<Box, Base>;

  LabelTemplate() {
    // Labels over plain controls size themselves to their text.
    if constexpr (!kIsBox) {
      this->SetFixedWidth(Control::kAuto);
      this->SetFixedHeight(Control::kAuto);
    }
  }

  std::u16string_view GetClassName() const override { return kIsBox ? u"LabelBox" : u"Label"; }

  std::u16string GetText() const override { return label_.GetText(); }
  void SetText(const std::u16string& text) override {
    // Compares with the text being shown, which may come from the text id, so setting the same
    // text costs no repaint or arrangement.
    if (text == label_.GetText()) return;
    label_.SetText(text);
    this->Invalidate();
    this->NeedParentArrange();
  }

  // Changes made through this reference don't repaint or rearrange the control; the caller has to
  // ask for that.
  LabelText& label() { return label_; }
  const LabelText& label() const { return label_; }

  Size EstimateContentSize(Size available) override {
    const Size text = label_.Measure(available);
    const Size base = Base::EstimateContentSize(available);
    // Each axis takes the larger need: text of 80 by 20 over a base of 60 by 30 gives 80 by 30.
    return Size{std::max(text.cx, base.cx), std::max(text.cy, base.cy)};
  }

 protected:
  static const AttributeTable<LabelTemplate>& Attributes() {
    // Built once per label type, on first use, starting from a copy of the base's table.
    static const AttributeTable<LabelTemplate> table = [] {
      AttributeTable<LabelTemplate> t(Base::Attributes());
      t.AddPart([](LabelTemplate& c, const std::u16string& name, const std::u16string& value) {
        if (!c.label_.SetAttribute(name, value)) return false;
        c.Invalidate();
        if (LabelText::ChangesSize(name)) c.NeedParentArrange();
        return true;
      });
      return t;
    }();
    return table;
  }
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  // The colour name used for the text right now; empty means the state colour.
  virtual std::u16string TextColorOverride() const { return {}; }

  void PaintText(cairo_t* cr) override {
    label_.Paint(cr, this->rect_, this->PaintState(), TextColorOverride());
  }

  LabelText label_;
};

using Label = LabelTemplate<Control>;
using LabelBox = LabelTemplate<Box>;

}  // namespace ui
