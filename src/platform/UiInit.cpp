/*
 * Starts the toolkit once per process, restricting GDK to X11 before gtk_init_check opens a
 * display.
 */
#include "platform/UiInit.h"

#include <gtk/gtk.h>

namespace platform {

void SelectX11Backend() { gdk_set_allowed_backends("x11"); }

bool EnsureUiInitialized() {
  static const bool initialized = [] {
    SelectX11Backend();
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  return initialized;
}

}  // namespace platform
