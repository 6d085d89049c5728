#pragma once

#include <optional>
#include <string>

namespace dor_eved {

// The game window's title carried in the game address after its first "|":
// "A|B" gives "A-B", a lone "A" gives "A-A". Each part is percent-decoded as
// bytes in the locale's character set. Empty when the address has no "|".
std::optional<std::u16string> GameTitleFromAddress(const std::u16string& address);

// Percent-decoding of one part, exposed for tests: each UTF-16 unit gives its
// low byte; "%" and the (up to) two characters after it give one byte read
// as a hexadecimal number. A "%" whose next characters begin no number is
// kept as it stands.
std::string PercentDecodeBytes(const std::u16string& part);

// A window title that says which account it belongs to: "TITLE (ACCOUNT)",
// or the title alone for the default account (empty).
std::u16string TitleWithAccount(const std::u16string& title, const std::u16string& account);

}  // namespace dor_eved
