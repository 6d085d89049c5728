#include "platform/window/WindowRegistry.h"

#include <map>
#include <mutex>

#include "platform/gtk/NativeWindow.h"

namespace platform {

namespace {

struct Registry {
  std::mutex lock;
  std::map<NativeWindow*, uint64_t> windows;  // ordered: creation order is not needed
  std::vector<NativeWindow*> order;           // creation order, for owned-window walks
  // Starts at 1 because SerialOf answers 0 for a window that is not registered.
  uint64_t next_serial = 1;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // used until process exit
  return *registry;
}

// Not guarded by the registry's lock, so these two belong to the UI thread.
WindowHandle g_foreground = nullptr;
WindowHandle g_capture = nullptr;

}  // namespace

void WindowRegistry::Add(NativeWindow* window) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.windows[window] = r.next_serial++;
  r.order.push_back(window);
}

void WindowRegistry::Remove(NativeWindow* window) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.windows.erase(window);
  std::erase(r.order, window);
}

uint64_t WindowRegistry::SerialOf(WindowHandle window) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto found = r.windows.find(window);
  return found == r.windows.end() ? 0 : found->second;
}

std::vector<NativeWindow*> WindowRegistry::OwnedBy(const NativeWindow* owner) {
  Registry& r = TheRegistry();
  std::vector<NativeWindow*> owned;
  std::lock_guard<std::mutex> guard(r.lock);
  // GetOwner runs with the lock held; it must not call back into the registry, as the mutex is not
  // recursive.
  for (NativeWindow* window : r.order)
    if (window->GetOwner() == owner) owned.push_back(window);
  return owned;
}

WindowHandle WindowRegistry::foreground() { return g_foreground; }
void WindowRegistry::set_foreground(WindowHandle window) { g_foreground = window; }
WindowHandle WindowRegistry::capture() { return g_capture; }
void WindowRegistry::set_capture(WindowHandle window) { g_capture = window; }

// Remove leaves both variables alone, so a window that goes away needs this call too. Another
// window's entry is untouched.
void WindowRegistry::ForgetWindow(WindowHandle window) {
  if (g_foreground == window) g_foreground = nullptr;
  if (g_capture == window) g_capture = nullptr;
}

}  // namespace platform
