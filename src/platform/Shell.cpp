#include "platform/Shell.h"

#include <gio/gio.h>

#include "platform/Text.h"
#include "platform/UiInit.h"

namespace platform {

bool OpenWithDefaultHandler(const std::u16string& address) {
  // The player's browser runs as their desktop starts programs, not on the
  // X11 backend this client chose for itself.
  GAppLaunchContext* context = g_app_launch_context_new();
  if (const char* backend = DesktopGdkBackend()) {
    g_app_launch_context_setenv(context, "GDK_BACKEND", backend);
  } else {
    g_app_launch_context_unsetenv(context, "GDK_BACKEND");
  }
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(ToUtf8(address).c_str(), context, &error);
  if (error) g_error_free(error);
  g_object_unref(context);
  return ok;
}

}  // namespace platform
