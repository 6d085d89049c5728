/*
 * Keeps one process-wide record of the cookie schemes asked for and reports completion through the
 * UI thread. The list is shared between threads, so reads and writes of it take the lock.
 * Callbacks are posted rather than called directly, after the lock's scope has ended.
 */
#include "engine/CefCookieManager.h"

#include <algorithm>
#include <mutex>

#include "engine/CefTask.h"
#include "engine/EngineLog.h"

namespace {

class CookieManager : public CefCookieManager {
 public:
  void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                           CefRefPtr<CefCompletionCallback> callback) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      schemes_ = schemes;
      // Only missing defaults are appended: {"https", "foo"} becomes https, foo, http, ws, wss.
      // The given list replaces the earlier one, it is not merged.
      if (include_defaults) {
        for (const char* scheme : {"http", "https", "ws", "wss"})
          if (std::find(schemes_.begin(), schemes_.end(), CefString(scheme)) == schemes_.end())
            schemes_.emplace_back(scheme);
      }
      for (const auto& scheme : schemes_)
        if (scheme != CefString("http") && scheme != CefString("https") && scheme != CefString("ws") &&
            scheme != CefString("wss"))
          engine::LogEngine("WARNING", "Cookies for scheme " + scheme.ToString() + " are not supported");
    }
    Complete(callback);
  }

  std::vector<CefString> GetSupportedSchemes() const override {
    std::lock_guard<std::mutex> hold(lock_);
    return schemes_;
  }

  static void Complete(CefRefPtr<CefCompletionCallback> callback) {
    // The closure holds its own reference, keeping the callback alive until the task runs.
    if (callback) CefPostTask(TID_UI, CefClosure([callback] { callback->OnComplete(); }));
  }

 private:
  mutable std::mutex lock_;
  std::vector<CefString> schemes_{"http", "https"};

  IMPLEMENT_REFCOUNTING(CookieManager);
};

}  // namespace

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> callback) {
  // Process-wide, like the store it stands for; kept until process exit.
  static CookieManager* manager = [] {
    auto* created = new CookieManager();
    // This reference is not released, so the count cannot reach zero when callers drop theirs.
    created->AddRef();
    return created;
  }();
  CookieManager::Complete(callback);
  return manager;
}
