#pragma once

#include <memory>
#include <type_traits>

#include "base/WeakCallback.h"
#include "skin/window/Window.h"

namespace ui {

// A non-owning handle to a toolkit window. A window deletes itself once its
// native window is gone (a failed creation included), so a plain pointer to
// one may dangle; the handle gives the window while it exists and null
// afterwards. UI thread only, like the windows.
template <typename T>
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(T* window) : window_(window) {
    static_assert(std::is_base_of_v<Window, T>, "WindowRef holds toolkit windows");
    if (window) alive_ = window->GetWeakFlag();
  }

  // The window, or null once it is destroyed (or when none was given).
  T* get() const {
    const std::shared_ptr<base::WeakFlag> flag = alive_.lock();
    return flag && flag->IsAlive() ? window_ : nullptr;
  }

 private:
  T* window_ = nullptr;
  std::weak_ptr<base::WeakFlag> alive_;
};

}  // namespace ui
