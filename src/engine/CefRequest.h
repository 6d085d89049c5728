#pragma once

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"
#include "engine/CefTypes.h"

// A navigation or resource request as the engine reports it. A snapshot:
// changing it does not change the request WebKit sends.
class CefRequest : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefRequest> Create();

  CefString GetURL() const { return url_; }
  void SetURL(const CefString& url) { url_ = url; }
  CefString GetMethod() const { return method_; }
  void SetMethod(const CefString& method) { method_ = method; }
  cef_transition_type_t GetTransitionType() const { return transition_; }
  void SetTransitionType(cef_transition_type_t transition) { transition_ = transition; }

 private:
  CefString url_;
  CefString method_{"GET"};
  cef_transition_type_t transition_ = TT_LINK;

  IMPLEMENT_REFCOUNTING(CefRequest);
};

// Continues or cancels a request the engine asked about (quota, resource
// load). Any thread.
class CefRequestCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};

// Opaque: this engine has one request context, the engine's web context.
class CefRequestContext : public virtual CefBaseRefCounted {};
