#include "platform/Shell.h"

#include <gio/gio.h>

#include "platform/Text.h"

namespace platform {

bool OpenWithDefaultHandler(const std::u16string& address) {
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(ToUtf8(address).c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace platform
