#pragma once

#include <string>

namespace platform {

// Opens |address| with the desktop's default handler for it (the default web
// browser for http and https). True when a handler was started.
bool OpenWithDefaultHandler(const std::u16string& address);

}  // namespace platform
