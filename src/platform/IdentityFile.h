#pragma once

#include <optional>
#include <string>

namespace platform {

// The identity file of an account: section "vopa", keys "uid" and
// "filename", in the form GetPrivateProfileString reads back unchanged.

// The file's text; empty, with |error| set, for a value that cannot be read
// back as it stands (a line break, or longer than the 255 characters read).
std::optional<std::string> FormatIdentity(const std::u16string& uid, const std::u16string& file_name,
                                          std::string* error);

// Writes the file at |path| (its folders made as needed, private to the
// player), replacing any old one in one step. False, with |error| set, when
// the values or the file system refuse.
bool WriteIdentityFile(const std::u16string& path, const std::u16string& uid, const std::u16string& file_name,
                       std::string* error);

}  // namespace platform
