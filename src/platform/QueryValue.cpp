#include "platform/QueryValue.h"

#include <glib.h>

#include "platform/Text.h"

namespace platform {

std::u16string EscapeQueryValue(std::u16string_view value) {
  // No reserved character allowed, and UTF-8 escaped too.
  gchar* escaped = g_uri_escape_string(ToUtf8(value).c_str(), nullptr, FALSE);
  std::u16string result = FromUtf8(escaped);
  g_free(escaped);
  return result;
}

}  // namespace platform
