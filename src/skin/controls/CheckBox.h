/*
 * Adds an on/off state to a button and swaps in selected colours and images while it is on. A
 * click or key press reaches Activate, which toggles through SetSelected and then lets the button
 * raise kClick, so kSelect or kUnselect comes before kClick. The paint overrides read the same
 * flag and fall back to the button's own painting when no selected look is set for the stage.
 */
#pragma once

#include <array>

#include "skin/controls/Button.h"
#include "skin/controls/ImageSlot.h"
#include "skin/controls/Selectable.h"
#include "skin/resources/GlobalManager.h"

namespace ui {

// A button that toggles its selected state on click and shows the selected
// colours and images while selected.
template <typename Base>
class CheckBoxTemplate : public ButtonTemplate<Base>, public Selectable {
 public:
  std::u16string_view GetClassName() const override { return this->kIsBox ? u"CheckBoxBox" : u"CheckBox"; }

  bool IsSelected() const override { return selected_; }

  // Setting the current value again does nothing, so no repaint or event follows. The event comes
  // last because a subscriber may destroy the control; no member is touched after it.
  void SetSelected(bool selected, bool raise_event = true) override {
    if (selected_ == selected) return;
    selected_ = selected;
    this->Invalidate();
    OnSelectedChanged();
    if (raise_event) this->RaiseEvent(selected ? EventType::kSelect : EventType::kUnselect);
  }

 protected:
  static const AttributeTable<CheckBoxTemplate>& Attributes() {
    static const AttributeTable<CheckBoxTemplate> table = [] {
      AttributeTable<CheckBoxTemplate> t(ButtonTemplate<Base>::Attributes());
      using Value = const std::u16string&;
      t.AfterEach([](CheckBoxTemplate& c) { c.Invalidate(); });
      // Goes through SetSelected with its default argument, so a layout value that changes the
      // state also raises the event.
      t.Add(u"selected", [](CheckBoxTemplate& c, Value v) { c.SetSelected(ReadBool(v)); });
      t.Add(u"selectedtextcolor", [](CheckBoxTemplate& c, Value v) { c.selected_text_color_ = v; });
      t.AddPerState(u"selected", u"image", [](CheckBoxTemplate& c, ControlState s, Value v) {
        c.selected_images_[static_cast<int>(s)].SetDescription(v);
      });
      t.AddPerState(u"selectedfore", u"image", [](CheckBoxTemplate& c, ControlState s, Value v) {
        c.selected_fore_images_[static_cast<int>(s)].SetDescription(v);
      });
      t.AddPerState(u"selected", u"color", [](CheckBoxTemplate& c, ControlState s, Value v) {
        c.selected_colors_[static_cast<int>(s)] = v;
      });
      return t;
    }();
    return table;
  }
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  // Hook for derived classes. It runs after selected_ has changed and before the event, even when
  // raise_event is false.
  virtual void OnSelectedChanged() {}

  // Toggles, then reports the click.
  void Activate() override {
    // Taken before the toggle, because a kSelect or kUnselect subscriber may destroy this control,
    // and raising kClick would then touch freed memory.
    const std::weak_ptr<base::WeakFlag> alive = this->GetWeakFlag();
    SetSelected(!selected_);
    if (!alive.expired()) ButtonTemplate<Base>::Activate();
  }

  std::u16string TextColorOverride() const override {
    return selected_ ? selected_text_color_ : std::u16string();
  }

  void PaintStateColor(cairo_t* cr) override {
    const std::u16string& name = selected_colors_[static_cast<int>(this->PaintState())];
    // Unlike the images, an empty colour for the current state does not try the selected normal
    // colour; it goes straight to the button's state colour.
    if (selected_ && !name.empty()) {
      render::FillRect(cr, this->rect_, GlobalManager::ResolveColor(name));
      return;
    }
    ButtonTemplate<Base>::PaintStateColor(cr);
  }

  void PaintStateImage(cairo_t* cr) override {
    if (!selected_ || !DrawSelected(cr, selected_images_)) ButtonTemplate<Base>::PaintStateImage(cr);
  }

  void PaintForeImage(cairo_t* cr) override {
    if (!selected_ || !DrawSelected(cr, selected_fore_images_)) ButtonTemplate<Base>::PaintForeImage(cr);
  }

 private:
  using Slots = std::array<ImageSlot, kControlStateCount>;

  // A state without a selected image of its own uses the selected normal image.
  bool DrawSelected(cairo_t* cr, Slots& slots) {
    // DrawImage answers false when nothing was drawn, which moves on to the next choice. A
    // selected hot box with only a normal selected image draws that one; with neither, the caller
    // paints the unselected look.
    return this->DrawImage(cr, slots[static_cast<int>(this->PaintState())]) ||
           this->DrawImage(cr, slots[static_cast<int>(ControlState::kNormal)]);
  }

  bool selected_ = false;
  std::u16string selected_text_color_;
  std::u16string selected_colors_[kControlStateCount];
  Slots selected_images_;
  Slots selected_fore_images_;
};

using CheckBox = CheckBoxTemplate<Control>;
using CheckBoxBox = CheckBoxTemplate<Box>;

}  // namespace ui
