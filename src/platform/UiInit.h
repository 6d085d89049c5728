#pragma once

namespace platform {

// Lets GDK open only X11 displays, so that a Wayland session runs us through
// XWayland: the windows rely on X11 (positions, shapes, stacking). Must come
// before anything opens a display; later calls change nothing. The processes
// we start inherit the choice (GDK_BACKEND=x11), except the desktop's own
// programs (see DesktopGdkBackend).
void SelectX11Backend();

// The desktop's GDK_BACKEND before SelectX11Backend, for the programs started
// for the player (their browser); null when it was not set.
const char* DesktopGdkBackend();

// Opens the display for the toolkit once per process, on the X11 backend
// (Wayland sessions run us through XWayland). False when no display can be
// opened. Safe to call again; later calls return the first answer.
bool EnsureUiInitialized();

}  // namespace platform
