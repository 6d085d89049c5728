#pragma once

#include <string>

namespace platform {

// The desktop's plain-text clipboard. UI thread only.
std::u16string GetClipboardText();
void SetClipboardText(const std::u16string& text);

}  // namespace platform
