/*
 * Keeps two tables under one lock, functions by name and browser and callbacks parked until an
 * answer takes them out, and hands entries back by value so that the caller can run them after the
 * lock is released.
 */
#include "bridge/NativeRegistry.h"

namespace dor_eved {

bool NativeRegistry::AddFunction(const std::u16string& name, int64_t browser_id, NativeFunction function) {
  std::lock_guard<std::mutex> guard(lock_);
  return native_functions_.try_emplace({name, browser_id}, std::move(function)).second;
}

std::optional<NativeFunction> NativeRegistry::FindFunction(const std::u16string& name, int64_t browser_id) const {
  std::lock_guard<std::mutex> guard(lock_);
  // With entries for browsers 7 and -1, browser 7 gets its own function and browser 8 the shared
  // one.
  auto it = native_functions_.find({name, browser_id});
  if (it == native_functions_.end())
    it = native_functions_.find({name, kAllBrowsers});
  if (it == native_functions_.end())
    return std::nullopt;
  return it->second;
}

int64_t NativeRegistry::AddCallback(PageResultCallback callback, int64_t browser_id) {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t id = native_call_counter_++;
  native_callbacks_[id] = WaitingCallback{std::move(callback), browser_id};
  return id;
}

std::optional<PageResultCallback> NativeRegistry::TakeCallback(int64_t id) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = native_callbacks_.find(id);
  if (it == native_callbacks_.end())
    return std::nullopt;
  // Moved out before the erase destroys the entry; a second answer with the same id finds nothing.
  PageResultCallback callback = std::move(it->second.callback);
  native_callbacks_.erase(it);
  return callback;
}

size_t NativeRegistry::WaitingCallbacks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return native_callbacks_.size();
}

size_t NativeRegistry::DropCallbacksOf(int64_t browser_id) {
  std::lock_guard<std::mutex> guard(lock_);
  // The match is exact, so callbacks stored for kAllBrowsers stay when a single browser is
  // dropped.
  return std::erase_if(native_callbacks_,
                       [browser_id](const auto& entry) { return entry.second.browser_id == browser_id; });
}

}  // namespace dor_eved
