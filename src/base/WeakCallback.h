#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/Callback.h"

namespace base {

// The flag a weak callback checks before running. It lives as long as any
// callback bound to it; the object that owns it marks the flag dead when it is
// destroyed.
class WeakFlag {
 public:
  bool IsAlive() const { return alive_; }
  void Invalidate() { alive_ = false; }

 private:
  bool alive_ = true;
};

// Base for objects that hand out callbacks which must not outlive them.
// A callback made by ToWeakCallback does nothing once the object is gone and
// answers the default value of its result type (false for bool).
//
// Threading: the object must be destroyed on the thread that runs its weak
// callbacks (the UI thread for every window and control).
class SupportWeakCallback {
 public:
  SupportWeakCallback() : flag_(std::make_shared<WeakFlag>()) {}
  SupportWeakCallback(const SupportWeakCallback&) : SupportWeakCallback() {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  virtual ~SupportWeakCallback() { flag_->Invalidate(); }

  std::weak_ptr<WeakFlag> GetWeakFlag() const { return flag_; }

  // Wraps |fn| so that it runs only while this object exists.
  template <typename Fn>
  auto ToWeakCallback(Fn&& fn) const {
    return BindWeak(flag_, std::forward<Fn>(fn));
  }

  // Binds any callable to a weak flag. Calls after the flag died return R{}.
  template <typename Fn>
  static auto BindWeak(const std::shared_ptr<WeakFlag>& flag, Fn&& fn) {
    return [weak = std::weak_ptr<WeakFlag>(flag),
            fn = std::forward<Fn>(fn)](auto&&... args) mutable {
      using R = decltype(fn(std::forward<decltype(args)>(args)...));
      auto strong = weak.lock();
      if (!strong || !strong->IsAlive()) {
        if constexpr (std::is_void_v<R>)
          return;
        else
          return R{};
      }
      return fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<WeakFlag> flag_;
};

}  // namespace base
