#pragma once

namespace dor_eved {

// Class names of the client's windows, also the texts they are created with.
inline constexpr char16_t kStartWindowClass[] = u"Game_start";
inline constexpr char16_t kLoginWindowClass[] = u"Game_login";
inline constexpr char16_t kGameWindowClass[] = u"Game_client";

}  // namespace dor_eved
