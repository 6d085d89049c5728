/*
 * Turns text in the locale's character set into UTF-16 by way of UTF-8.
 */
#include <glib.h>

#include "platform/Text.h"

namespace platform {

std::u16string FromLocaleBytes(std::string_view bytes) {
  const char* charset = nullptr;
  // g_get_charset returns true when the locale is already UTF-8, so no conversion is needed.
  if (g_get_charset(&charset)) return FromUtf8(bytes);
  gsize written = 0;
  gchar* utf8 = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset,
                                        "\xEF\xBF\xBD", nullptr, &written, nullptr);
  if (!utf8) return FromUtf8(bytes);
  std::u16string text = FromUtf8(std::string_view(utf8, written));
  g_free(utf8);
  return text;
}

}  // namespace platform
