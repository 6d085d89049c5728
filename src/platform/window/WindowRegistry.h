#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/WindowTypes.h"

namespace platform {

// The live native windows. A handle is valid while it is registered; each
// registration gets a fresh serial, so a message posted to a window that has
// gone never reaches a later window that happens to get the same address.
// Add/Remove/Lookup are thread-safe; the rest is UI thread only.
class WindowRegistry {
 public:
  static void Add(NativeWindow* window);
  static void Remove(NativeWindow* window);
  // The window's serial, or 0 when it is not alive.
  static uint64_t SerialOf(WindowHandle window);
  static std::vector<NativeWindow*> OwnedBy(const NativeWindow* owner);

  // Window-wide "current" windows of the UI thread.
  static WindowHandle foreground();
  static void set_foreground(WindowHandle window);
  static WindowHandle capture();
  static void set_capture(WindowHandle window);
  // Drops |window| from the current windows.
  static void ForgetWindow(WindowHandle window);
};

}  // namespace platform
