#include "skin/window/ShadowBox.h"

#include "skin/controls/Layout.h"

namespace ui {

std::unique_ptr<Box> WrapInShadowBox(Window& window, std::unique_ptr<Control> content) {
  const Rect m = window.GetShadowCorner();
  auto box = std::make_unique<Box>();
  // Bound first, so that the content keeps its host while it moves in.
  box->SetHost(&window);
  box->GetLayout()->SetPadding(m);
  box->SetBkImage(window.GetShadowImage());
  const int width = content->GetFixedWidth();
  const int height = content->GetFixedHeight();
  box->SetFixedWidth(width > 0 ? width + m.left + m.right : width);
  box->SetFixedHeight(height > 0 ? height + m.top + m.bottom : height);
  if (window.IsDefaultShadow()) content->SetBorderRound(kDefaultShadowRound);
  box->Add(std::move(content));
  return box;
}

}  // namespace ui
