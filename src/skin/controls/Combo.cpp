/*
 * Shows the selected item of a list that is owned by the combo but is not one of its children.
 * Opening places the list and hands it to the host as an overlay; closing hides it and takes it
 * back. A selection in the list comes back through OnListSelect, which closes the list and raises
 * the combo's own kSelect. dropped_ records whether the host currently holds the overlay.
 */
#include "skin/controls/Combo.h"

#include "skin/resources/GlobalManager.h"

namespace ui {

Combo::Combo() : list_(std::make_unique<ListBox>(std::make_unique<VLayout>(), u"VListBox")) {
  label_.style().ver_align = VerAlign::kCenter;
  list_->SetVisible(false);
  list_->AttachEvent(EventType::kSelect, ToWeakCallback([this](const EventArgs& args) { return OnListSelect(args); }));
}

Combo::~Combo() {
  // The host was given a raw pointer to the list, which is about to be freed. CloseDropDown is not
  // used here since it would raise an event from a control being destroyed.
  if (dropped_ && GetHost()) GetHost()->RemoveOverlay(list_.get());
}

const AttributeTable<Combo>& Combo::Attributes() {
  static const AttributeTable<Combo> table = [] {
    AttributeTable<Combo> t(Box::Attributes());
    using Value = const std::u16string&;
    t.Add(u"dropbox", [](Combo& c, Value v) {
      c.drop_box_attributes_ = v;
      c.list_->ApplyAttributeList(v);
    });
    t.Add(u"dropboxsize", [](Combo& c, Value v) { c.drop_box_size_ = ClampCoordinates(ReadSize(v)); });
    t.Add(u"popuptop", [](Combo& c, Value v) { c.popup_top_ = ReadBool(v); });
    t.Add(u"vscrollbar", [](Combo&, const std::u16string&) {});  // accepted without effect
    // The text attributes (font, colours, padding) style the shown text.
    t.AddPart([](Combo& c, const std::u16string& name, Value v) {
      return c.label_.SetAttribute(name, v);
    });
    return t;
  }();
  return table;
}

void Combo::SetHost(ControlHost* host) {
  // Must come before the host changes, because closing removes the overlay through GetHost(),
  // which has to be the old host still.
  if (dropped_) CloseDropDown();
  Box::SetHost(host);
  // The list is not a child of the box, so Box::SetHost does not reach it.
  list_->SetHost(host);
}

bool Combo::Add(std::unique_ptr<Control> control) { return list_->Add(std::move(control)); }

bool Combo::AddAt(std::unique_ptr<Control> control, size_t index) {
  return list_->AddAt(std::move(control), index);
}

void Combo::RemoveAll() { list_->RemoveAll(); }

bool Combo::SelectItem(int index) {
  const bool done = list_->SelectItem(index);
  Invalidate();
  return done;
}

std::u16string Combo::GetText() const {
  Control* item = list_->GetListItemAt(list_->GetCurSel());
  return item ? item->GetText() : std::u16string();
}

// A width below 1 means as wide as the combo. For a combo at left 10, top 20, right 110, bottom 44
// and size {0, 150}, the list spans 44 to 194 below it, or -130 to 20 with popup_top_, and 10 to
// 110 across.
Rect Combo::DropDownRect() const {
  const int width = drop_box_size_.cx < 1 ? rect_.Width() : drop_box_size_.cx;
  const int height = drop_box_size_.cy;
  if (popup_top_) return Rect{rect_.left, rect_.top - height, rect_.left + width, rect_.top};
  return Rect{rect_.left, rect_.bottom, rect_.left + width, rect_.bottom + height};
}

void Combo::OpenDropDown() {
  if (dropped_) return;
  dropped_ = true;
  list_->SetVisible(true);
  list_->SetPos(DropDownRect());
  if (GetHost()) GetHost()->AddOverlay(list_.get());
  list_->Invalidate();
  RaiseEvent(EventType::kDropDown);
}

void Combo::CloseDropDown() {
  if (!dropped_) return;
  list_->Invalidate();
  dropped_ = false;
  list_->SetVisible(false);
  if (GetHost()) GetHost()->RemoveOverlay(list_.get());
  RaiseEvent(EventType::kCloseUp);
}

bool Combo::OnListSelect(const EventArgs& args) {
  Invalidate();
  // Closing raises kCloseUp, whose subscriber may destroy the combo, so kSelect follows only if it
  // is still there.
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  CloseDropDown();
  if (!alive.expired()) RaiseEvent(EventType::kSelect, args.w_param, args.l_param);
  return true;
}

void Combo::HandleEvent(const EventArgs& args) {
  if (IsEnabled()) {
    if (args.type == EventType::kButtonDown) {
      dropped_ ? CloseDropDown() : OpenDropDown();
    } else if (args.type == EventType::kKeyDown) {
      // The arrow keys move the selection whether or not the list is open.
      if (args.key == keys::kUp || args.key == keys::kDown) list_->SelectNeighbour(args.key == keys::kUp ? -1 : 1);
      if (args.key == keys::kEscape) CloseDropDown();
    }
  }
  Box::HandleEvent(args);
}

void Combo::PaintText(cairo_t* cr) {
  const std::u16string text = GetText();
  if (text.empty()) return;
  // Paints a copy, so label_ keeps only the style and the text is read from the list at each
  // paint.
  LabelText shown = label_;
  shown.SetText(text);
  shown.Paint(cr, rect_, PaintState());
}

}  // namespace ui
