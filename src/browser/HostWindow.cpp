/*
 * Finds the native window behind a control's host, asking the toolkit window first and the
 * installed resolver only when that gives none.
 */
#include "browser/HostWindow.h"

#include "skin/window/Window.h"

namespace dor_eved {

namespace {
HostWindowResolver g_resolver = nullptr;
}  // namespace

void SetHostWindowResolver(HostWindowResolver resolver) { g_resolver = resolver; }

platform::WindowHandle NativeWindowOfHost(ui::ControlHost* host) {
  if (auto* window = dynamic_cast<ui::Window*>(host)) {
    if (platform::WindowHandle hwnd = window->GetHWND())
      return hwnd;
  }
  return host && g_resolver ? g_resolver(host) : nullptr;
}

}  // namespace dor_eved
