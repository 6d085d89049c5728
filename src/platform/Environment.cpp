/*
 * Reads and writes the process environment through the C library, converting names and values
 * between UTF-16 and UTF-8.
 */
#include "platform/Environment.h"

#include <cstdlib>

#include "platform/Text.h"

namespace platform {

std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name) {
  const char* value = std::getenv(ToUtf8(name).c_str());
  // An unset variable gives nullopt; one set to nothing gives an empty text.
  if (!value) return std::nullopt;
  return FromUtf8(value);
}

bool SetEnvironmentVariable(const std::u16string& name, const std::u16string& value) {
  // The 1 makes setenv replace an existing value.
  return ::setenv(ToUtf8(name).c_str(), ToUtf8(value).c_str(), 1) == 0;
}

const std::u16string& SearchPathVariableName() {
  static const std::u16string name = u"PATH";
  return name;
}

char16_t SearchPathSeparator() { return u':'; }

}  // namespace platform
