#pragma once

#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// Told when an asynchronous cookie operation has finished.
class CefCompletionCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete() = 0;
};

// The engine's global cookie store. WebKit takes cookies for http and https
// pages on its own and has no list of accepted schemes: the list is recorded,
// and schemes beyond http and https are logged as not supported.
class CefCookieManager : public virtual CefBaseRefCounted {
 public:
  // The one manager of this process; |callback| (optional) runs on the UI
  // thread once the store is ready. Any thread.
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

  // Records |schemes| (plus the defaults when |include_defaults|); |callback|
  // (optional) runs on the UI thread afterwards. Any thread.
  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                                   CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual std::vector<CefString> GetSupportedSchemes() const = 0;
};
