#pragma once

namespace platform {

// Opens the display for the toolkit once per process, on the X11 backend
// (Wayland sessions run us through XWayland). False when no display can be
// opened. Safe to call again; later calls return the first answer.
bool EnsureUiInitialized();

}  // namespace platform
