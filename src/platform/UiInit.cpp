#include "platform/UiInit.h"

#include <gtk/gtk.h>

namespace platform {

bool EnsureUiInitialized() {
  static const bool initialized = [] {
    gdk_set_allowed_backends("x11");
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  return initialized;
}

}  // namespace platform
