#pragma once

#include <memory>

#include "skin/controls/Box.h"
#include "skin/controls/LabelText.h"
#include "skin/controls/ListBox.h"

namespace ui {

// A drop-down list: the combo shows the selected item's text; a click opens
// the list below (or above) it as an overlay of the window. The combo's
// child elements become the list's items. Choosing an item closes the list
// and raises kSelect on the combo (new index in w_param, old in l_param).
class Combo : public Box {
 public:
  Combo();
  ~Combo() override;

  std::u16string_view GetClassName() const override { return u"Combo"; }
  void SetHost(ControlHost* host) override;
  void HandleEvent(const EventArgs& args) override;

  // Items go into the drop-down list.
  bool Add(std::unique_ptr<Control> control) override;
  bool AddAt(std::unique_ptr<Control> control, size_t index) override;
  void RemoveAll() override;

  ListBox* GetListBox() const { return list_.get(); }
  int GetCurSel() const { return list_->GetCurSel(); }
  bool SelectItem(int index);
  std::u16string GetText() const override;

  bool IsDropped() const { return dropped_; }
  void OpenDropDown();
  void CloseDropDown();
  // Where the open list goes (window coordinates).
  Rect DropDownRect() const;

 protected:
  static const AttributeTable<Combo>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void PaintText(cairo_t* cr) override;

 private:
  bool OnListSelect(const EventArgs& args);

  std::unique_ptr<ListBox> list_;
  std::u16string drop_box_attributes_;
  Size drop_box_size_{0, 150};
  bool popup_top_ = false;
  bool dropped_ = false;
  LabelText label_;
};

}  // namespace ui
