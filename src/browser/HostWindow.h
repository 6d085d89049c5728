#pragma once

#include "platform/window/WindowTypes.h"

namespace ui {
class ControlHost;
}

namespace dor_eved {

// How the browser layer finds the native window of the toolkit window that
// hosts a control: the toolkit window's own, else what the installed resolver
// answers (hosts that keep a native window beside a data-only toolkit window,
// as the engine tests do). UI thread.
using HostWindowResolver = platform::WindowHandle (*)(ui::ControlHost* host);
void SetHostWindowResolver(HostWindowResolver resolver);
platform::WindowHandle NativeWindowOfHost(ui::ControlHost* host);

}  // namespace dor_eved
