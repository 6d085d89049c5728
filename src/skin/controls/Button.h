#pragma once

#include "skin/controls/Label.h"

namespace ui {

// A text control that raises kClick when pressed and released over it, or
// when Enter or Space is pressed while it has the focus.
template <typename Base>
class ButtonTemplate : public LabelTemplate<Base> {
 public:
  ButtonTemplate() {
    this->label_.style().hor_align = HorAlign::kCenter;
    this->label_.style().ver_align = VerAlign::kCenter;
  }

  std::u16string_view GetClassName() const override { return this->kIsBox ? u"ButtonBox" : u"Button"; }
  bool TakesCaptionPress() const override { return true; }

  void HandleEvent(const EventArgs& args) override {
    if (args.type == EventType::kKeyDown && this->IsEnabled() &&
        (args.key == keys::kReturn || args.key == u' ')) {
      const std::weak_ptr<base::WeakFlag> alive = this->GetWeakFlag();
      LabelTemplate<Base>::HandleEvent(args);
      if (!alive.expired()) this->Activate();
      return;
    }
    LabelTemplate<Base>::HandleEvent(args);
  }

 protected:
  void Activate() override { this->RaiseEvent(EventType::kClick); }
};

using Button = ButtonTemplate<Control>;
using ButtonBox = ButtonTemplate<Box>;

}  // namespace ui
