#pragma once

#include "platform/window/WindowTypes.h"

namespace ui {
class ControlHost;
}

namespace dor_eved {

// How the browser layer finds the native window of the toolkit window that
// hosts a control. The toolkit window layer (or a test host) installs the
// resolver once at start-up; without one no control gets a browser.
// UI thread.
using HostWindowResolver = platform::WindowHandle (*)(ui::ControlHost* host);
void SetHostWindowResolver(HostWindowResolver resolver);
platform::WindowHandle NativeWindowOfHost(ui::ControlHost* host);

}  // namespace dor_eved
