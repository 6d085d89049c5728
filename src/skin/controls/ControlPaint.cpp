// Painting of ui::Control: the stages in order, inside the control's fade.
#include "skin/controls/Control.h"
#include "skin/controls/ControlImages.h"
#include "skin/controls/Render.h"
#include "skin/resources/GlobalManager.h"

namespace ui {
namespace {

int StateIndex(ControlState state) { return static_cast<int>(state); }

}  // namespace

// The host is given the area where the control appears, which is rect_ moved by render_offset_.
// Without a host or with an empty rectangle there is nothing to repaint.
void Control::Invalidate() {
  if (!host_ || rect_.IsEmpty()) return;
  Rect area = rect_;
  area.Offset(render_offset_.x, render_offset_.y);
  host_->Invalidate(area);
}

void Control::NeedParentArrange() {
  if (host_) host_->NeedArrange();
}

void Control::Paint(cairo_t* cr, const Rect& dirty) {
  if (!visible_ || alpha_ == 0) return;
  Rect area = rect_;
  area.Offset(render_offset_.x, render_offset_.y);
  if (area.Intersect(dirty).IsEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, render_offset_.x, render_offset_.y);
  // The canvas is moved by the render offset, so the dirty area moves the opposite way to stay in
  // the same coordinates as rect_.
  Rect local_dirty = dirty;
  local_dirty.Offset(-render_offset_.x, -render_offset_.y);
  double opacity = alpha_ / 255.0;
  const double shown = fades_ ? fades_->shown.Value() : 1.0;
  // A running fade may clip, shift and dim the control. Its opacity multiplies the control's own:
  // alpha_ 51 gives 0.2, and a frame opacity of 0.5 makes that 0.1.
  if (shown < 1.0) {
    const ShowingFrame frame = MakeShowingFrame(fade_switches_, rect_, shown);
    cairo_rectangle(cr, frame.clip.left, frame.clip.top, frame.clip.Width(), frame.clip.Height());
    cairo_clip(cr);
    cairo_translate(cr, frame.dx, frame.dy);
    local_dirty.Offset(-static_cast<int>(frame.dx), -static_cast<int>(frame.dy));
    opacity *= frame.opacity;
  }
  if (opacity < 1.0) {
    // The whole content goes into a group that is blended once. Fading each layer by itself would
    // let the lower layers show through the upper ones.
    cairo_push_group(cr);
    PaintContent(cr, local_dirty);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  } else {
    PaintContent(cr, local_dirty);
  }
  cairo_restore(cr);
}

// The order is the stacking order: each stage covers the ones before it, so the fore image and
// border lie over the children.
void Control::PaintContent(cairo_t* cr, const Rect& local_dirty) {
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStateColor(cr);
  PaintStateImage(cr);
  PaintText(cr);
  PaintChildren(cr, local_dirty);
  PaintForeImage(cr);
  PaintBorder(cr);
}

template <typename PaintLayer>
void Control::PaintStateLayers(cairo_t* cr, PaintLayer paint_layer) {
  // A negative blend means no highlight motion applies, and the current state is painted alone.
  // Otherwise the normal layer is painted in full and the hot layer over it: at 0.25 the hot layer
  // has a quarter of its strength, and at 1.0 the normal layer is skipped.
  const double hot = HotBlend();
  if (hot < 0.0) {
    paint_layer(PaintState());
    return;
  }
  if (hot < 1.0) paint_layer(ControlState::kNormal);
  if (hot <= 0.0) return;
  cairo_push_group(cr);
  paint_layer(ControlState::kHot);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, hot);
}

void Control::PaintBkColor(cairo_t* cr) {
  if (bk_color_.empty()) return;
  const Color top = GlobalManager::ResolveColor(bk_color_);
  if (!bk_color1_.empty()) {
    const Color bottom = GlobalManager::ResolveColor(bk_color1_);
    // A gradient needs both colours to be non-zero; otherwise the fill is plain, in the first
    // colour.
    if (top != 0 && bottom != 0) {
      render::FillGradient(cr, rect_, top, bottom, border_round_);
      return;
    }
  }
  render::FillRect(cr, rect_, top, border_round_);
}

void Control::PaintBkImage(cairo_t* cr) {
  if (!images_ || images_->bk.IsEmpty()) return;
  // The animation starts only after a successful draw, because StartBkAnimation looks at the image
  // that drawing has loaded.
  if (DrawImage(cr, images_->bk)) StartBkAnimation();
}

void Control::PaintStateColor(cairo_t* cr) {
  auto paint_layer = [this, cr](ControlState state) {
    const std::u16string& name = state_colors_[StateIndex(state)];
    if (!name.empty()) render::FillRect(cr, rect_, GlobalManager::ResolveColor(name), border_round_);
  };
  PaintStateLayers(cr, paint_layer);
}

void Control::PaintStateImage(cairo_t* cr) {
  if (!images_) return;
  // A state without an image of its own shows the normal image.
  auto paint_layer = [this, cr](ControlState state) {
    if (!DrawImage(cr, images_->state[StateIndex(state)])) {
      DrawImage(cr, images_->state[StateIndex(ControlState::kNormal)]);
    }
  };
  PaintStateLayers(cr, paint_layer);
}

// Uses the current state directly, without the hot blend, and falls back to the normal image when
// that state draws none.
void Control::PaintForeImage(cairo_t* cr) {
  if (!images_) return;
  if (!DrawImage(cr, images_->fore[StateIndex(PaintState())])) {
    DrawImage(cr, images_->fore[StateIndex(ControlState::kNormal)]);
  }
}

void Control::PaintBorder(cairo_t* cr) {
  if (border_color_.empty()) return;
  const Color color = GlobalManager::ResolveColor(border_color_);
  if (color == 0) return;
  const Rect& s = border_sides_;
  // One positive side width is enough to switch to separate strips. These are square-cornered and
  // ignore border_size_ and border_round_; a left width of 2 fills from r.left to r.left + 2 over
  // the full height.
  if (s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0) {
    const Rect& r = rect_;
    if (s.left > 0) render::FillRect(cr, Rect{r.left, r.top, r.left + s.left, r.bottom}, color);
    if (s.top > 0) render::FillRect(cr, Rect{r.left, r.top, r.right, r.top + s.top}, color);
    if (s.right > 0) render::FillRect(cr, Rect{r.right - s.right, r.top, r.right, r.bottom}, color);
    if (s.bottom > 0) render::FillRect(cr, Rect{r.left, r.bottom - s.bottom, r.right, r.bottom}, color);
    return;
  }
  render::DrawBorder(cr, rect_, border_size_, color, border_round_);
}

}  // namespace ui
