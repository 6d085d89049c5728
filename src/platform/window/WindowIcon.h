#pragma once

#include <string>

namespace platform {

// The icon of every window of the client, so that task bars and window
// switchers show ours: the icon theme's "kestrune" when the desktop has it
// (installed), else the pictures in |program_folder|'s "resources/icons/"
// (unpacked). The first call decides; later ones do nothing. Answers whether
// an icon was set. UI thread, GTK initialised.
bool SetDefaultWindowIcon(const std::u16string& program_folder);

}  // namespace platform
