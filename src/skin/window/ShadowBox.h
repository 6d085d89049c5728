#pragma once

#include <memory>

#include "skin/controls/Box.h"
#include "skin/window/Window.h"

namespace ui {

// Rounded border corners the content gets with the default shadow.
inline constexpr Size kDefaultShadowRound{3, 3};

// Wraps a window's content as a window with an attached shadow shows it: a
// box bound to |window| whose padding is the shadow margins and which paints
// the shadow image behind the content. Fixed sizes grow by the margins.
std::unique_ptr<Box> WrapInShadowBox(Window& window, std::unique_ptr<Control> content);

}  // namespace ui
