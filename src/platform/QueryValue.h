#pragma once

#include <string>
#include <string_view>

namespace platform {

// |value| percent-encoded as the value of an address's query parameter:
// everything but the unreserved characters (letters, digits, "-._~") as
// %XX of its UTF-8 bytes, so that "&", "#", "=", "+", "%", spaces and
// non-ASCII text reach the server exactly as given.
std::u16string EscapeQueryValue(std::u16string_view value);

}  // namespace platform
