#include "browser/HostWindow.h"

namespace dor_eved {

namespace {
HostWindowResolver g_resolver = nullptr;
}  // namespace

void SetHostWindowResolver(HostWindowResolver resolver) { g_resolver = resolver; }

platform::WindowHandle NativeWindowOfHost(ui::ControlHost* host) {
  return host && g_resolver ? g_resolver(host) : nullptr;
}

}  // namespace dor_eved
