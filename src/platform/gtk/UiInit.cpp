#include "platform/UiInit.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace platform {

namespace {

// The desktop's own GDK_BACKEND, for the programs started for the player.
std::optional<std::string>& DesktopBackend() {
  static std::optional<std::string> value;
  return value;
}

}  // namespace

void SelectX11Backend() {
  static const bool selected = [] {
    if (const char* value = g_getenv("GDK_BACKEND")) DesktopBackend() = value;
    gdk_set_allowed_backends("x11");
    // WebKit's web processes open a display of their own with our
    // environment; on Wayland theirs would not match our X11 windows.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    return true;
  }();
  (void)selected;
}

const char* DesktopGdkBackend() { return DesktopBackend() ? DesktopBackend()->c_str() : nullptr; }

bool EnsureUiInitialized() {
  static const bool initialized = [] {
    SelectX11Backend();
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  return initialized;
}

}  // namespace platform
