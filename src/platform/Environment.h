#pragma once

#include <optional>
#include <string>

namespace platform {

// The process's own environment variables. Values are UTF-16 on our side and
// UTF-8 in the process environment.
std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name);
bool SetEnvironmentVariable(const std::u16string& name, const std::u16string& value);

// The variable that holds the program search path ("PATH" on this system).
const std::u16string& SearchPathVariableName();
// The separator between entries of the search path (":" on this system).
char16_t SearchPathSeparator();

}  // namespace platform
