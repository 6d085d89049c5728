#pragma once

namespace platform {

// Lets GDK open only X11 displays, so that a Wayland session runs us through
// XWayland: the windows rely on X11 (positions, shapes, stacking). Must come
// before anything opens a display; later calls change nothing.
void SelectX11Backend();

// Opens the display for the toolkit once per process, on the X11 backend
// (Wayland sessions run us through XWayland). False when no display can be
// opened. Safe to call again; later calls return the first answer.
bool EnsureUiInitialized();

}  // namespace platform
