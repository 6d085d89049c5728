#pragma once

#include <string>

namespace platform {

enum class MessageBoxIcon { kNone, kInformation, kWarning, kError };

// Shows a modal message box with |text|, |caption| and one OK button, owned by
// no window, and returns when it is dismissed. When no display can be opened
// the caption and text go to standard error instead, so that a player who
// started the program from a terminal still sees them.
void ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                    MessageBoxIcon icon = MessageBoxIcon::kInformation);

}  // namespace platform
