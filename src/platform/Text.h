#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 <-> UTF-16 at the platform boundary. Invalid input never fails:
// each ill-formed UTF-8 sequence becomes one U+FFFD per maximal subpart
// (Unicode's recommended practice), a lone surrogate in UTF-16 one U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Whether |text| is well-formed UTF-8 throughout (no overlong forms,
// surrogates, values above U+10FFFF or truncated sequences).
bool IsValidUtf8(std::string_view text);

}  // namespace platform

namespace platform {

// Converts bytes in the character set of the user's locale (what the desktop
// calls its ANSI code page) to UTF-16. Bytes that do not form characters of
// that set become U+FFFD.
std::u16string FromLocaleBytes(std::string_view bytes);

}  // namespace platform
