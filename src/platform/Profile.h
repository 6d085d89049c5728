#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads one value of an initialisation file the way the desktop's profile
// functions do: section and key match without regard to case, the value is
// trimmed and loses one pair of enclosing quotes, and at most
// |buffer_size| - 1 characters are kept. A missing file, section or key gives
// |default_value| (also cut to the buffer). Files are UTF-8; a byte-order
// mark at the start is skipped. Only regular files are read, and only their
// first kMaxProfileBytes.
inline constexpr size_t kMaxProfileBytes = 64 * 1024;
std::u16string GetPrivateProfileString(const std::u16string& section,
                                       const std::u16string& key,
                                       const std::u16string& default_value,
                                       const std::u16string& file_path,
                                       size_t buffer_size = 256);

}  // namespace platform
