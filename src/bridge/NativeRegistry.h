#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "bridge/BridgeFunctions.h"

namespace dor_eved {

// The browser half's tables: native functions by (name, browser identifier)
// and native callbacks waiting for page answers, with the counter that
// numbers them. One lock guards all of it, because registration runs on the
// application UI thread while page calls arrive on the engine's thread. The
// lock is held only for the lookup or change, never while a function runs.
//
// Threading: every method is thread-safe.
class NativeRegistry {
 public:
  // Browser identifier standing for every browser.
  static constexpr int64_t kAllBrowsers = -1;

  // False (and the earlier function stays) when (name, browser_id) is taken.
  bool AddFunction(const std::u16string& name, int64_t browser_id, NativeFunction function);
  // The function for (name, browser_id), else the one for all browsers, else
  // nothing.
  std::optional<NativeFunction> FindFunction(const std::u16string& name, int64_t browser_id) const;

  // Stores |callback| under a new native callback identifier and returns it;
  // |browser_id| is the browser whose page is to answer. Identifiers count
  // up from 0 and are never handed out twice.
  int64_t AddCallback(PageResultCallback callback, int64_t browser_id = kAllBrowsers);
  // Removes the entry of |id| and returns its callback; nothing when |id|
  // does not wait.
  std::optional<PageResultCallback> TakeCallback(int64_t id);
  size_t WaitingCallbacks() const;
  // Drops the callbacks waiting for pages of |browser_id| (its web process
  // ended: no answer will come). Returns how many there were.
  size_t DropCallbacksOf(int64_t browser_id);

 private:
  mutable std::mutex lock_;
  int64_t native_call_counter_ = 0;
  struct WaitingCallback {
    PageResultCallback callback;
    int64_t browser_id;
  };
  std::map<int64_t, WaitingCallback> native_callbacks_;
  std::map<std::pair<std::u16string, int64_t>, NativeFunction> native_functions_;
};

}  // namespace dor_eved
