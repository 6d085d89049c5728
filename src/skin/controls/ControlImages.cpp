// The image attributes of ui::Control: setting them, drawing one, and the
// background image's frame animation.
#include <algorithm>

#include "skin/controls/Control.h"
#include "skin/controls/ControlImages.h"
#include "skin/controls/Render.h"

namespace ui {
namespace {

// Turns the state's enumerator value into an index of the per-state arrays, so the enumerators
// must stay within 0 to kControlStateCount - 1.
int StateIndex(ControlState state) { return static_cast<int>(state); }

}  // namespace

// Creates the image block on first use. The setters go through here; the getters test images_
// instead, so asking for an image allocates nothing.
ControlImages& Control::Images() {
  if (!images_) images_ = std::make_unique<ControlImages>();
  return *images_;
}

void Control::SetBkImage(const std::u16string& description) {
  // The old image's timer has to stop first, or its next tick would advance the new image.
  // PaintBkImage starts the animation again once the new image has been drawn.
  if (animating_ && host_) host_->KillTimer(this, kAnimationTimerId);
  animating_ = false;
  Images().bk.SetDescription(description);
  Invalidate();
}

void Control::SetStateImage(ControlState state, const std::u16string& description) {
  Images().state[StateIndex(state)].SetDescription(description);
  Invalidate();
}

void Control::SetForeStateImage(ControlState state, const std::u16string& description) {
  Images().fore[StateIndex(state)].SetDescription(description);
  Invalidate();
}

std::u16string Control::GetBkImage() const { return images_ ? images_->bk.GetDescription() : std::u16string(); }

std::u16string Control::GetStateImage(ControlState state) const {
  return images_ ? images_->state[StateIndex(state)].GetDescription() : std::u16string();
}

ImageSlot* Control::StateImageSlot(ControlState state) {
  return images_ ? &images_->state[StateIndex(state)] : nullptr;
}

ImageSlot* Control::ForeStateImageSlot(ControlState state) {
  return images_ ? &images_->fore[StateIndex(state)] : nullptr;
}

// Tells whether an image was drawn; the state painters use a false result to fall back to the
// normal image.
bool Control::DrawImage(cairo_t* cr, ImageSlot& slot, const std::u16string& modifier) {
  if (slot.IsEmpty()) return false;
  Image* image = slot.Load(host_ ? host_->GetResourcePath() : std::u16string());
  if (!image) return false;
  if (modifier.empty()) {
    render::DrawImage(cr, *image, slot.frame(), rect_, slot.Attribute());
  } else {
    // The modifier is applied to a copy, so the slot keeps its own attribute for later draws.
    ImageAttribute attribute = slot.Attribute();
    attribute.Modify(modifier);
    render::DrawImage(cr, *image, slot.frame(), rect_, attribute);
  }
  return true;
}

void Control::StartBkAnimation() {
  // Runs after each successful background draw, so animating_ keeps a repaint from restarting the
  // wait for the current frame.
  if (animating_ || !host_ || !images_) return;
  ImageSlot& bk = images_->bk;
  Image* image = bk.Loaded();
  if (!image || !image->IsAnimated() || bk.Attribute().playcount == 0) return;
  // Waits are at least 20 ms: a frame delay of 10 becomes 20, one of 100 stays. If SetTimer gives
  // false, the next paint tries again.
  animating_ = host_->SetTimer(this, kAnimationTimerId, std::max(20, image->Delay(bk.frame())));
}

void Control::AdvanceBkAnimation() {
  if (!images_) return;
  ImageSlot& bk = images_->bk;
  if (!bk.AdvanceFrame()) {
    if (host_) host_->KillTimer(this, kAnimationTimerId);
    animating_ = false;
    return;
  }
  Invalidate();
  // Sets the timer anew for each frame, as every frame can have its own delay.
  if (host_ && bk.Loaded()) host_->SetTimer(this, kAnimationTimerId, std::max(20, bk.Loaded()->Delay(bk.frame())));
}

}  // namespace ui
