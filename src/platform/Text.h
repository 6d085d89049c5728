#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 <-> UTF-16 at the platform boundary. Invalid input never fails:
// ill-formed sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace platform
