#pragma once

#include "platform/window/WindowMessages.h"

namespace dor_eved {

// Messages between the client's windows; the start window receives them.
// lParam of WM_OPEN_GAME is a heap std::u16string with the game address,
// posted with platform::PostOwnedMessage: the start window takes it over when
// the message reaches it, and a message that never does frees it.
constexpr platform::UINT WM_OPEN_GAME = platform::WM_USER + 100;
constexpr platform::UINT WM_BACK_TO_START = platform::WM_USER + 101;

}  // namespace dor_eved
