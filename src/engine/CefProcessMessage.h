#pragma once

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"
#include "engine/CefValues.h"

// A named message with an argument list, sent by a frame to the other process
// (CefFrame::SendProcessMessage) and delivered to OnProcessMessageReceived
// there. Carried by WebKit user messages.
class CefProcessMessage : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefProcessMessage> Create(const CefString& name);

  bool IsValid() const { return true; }
  CefString GetName() const { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }
  CefRefPtr<CefProcessMessage> Copy() const;

 private:
  explicit CefProcessMessage(const CefString& name) : name_(name), arguments_(CefListValue::Create()) {}

  CefString name_;
  CefRefPtr<CefListValue> arguments_;

  IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
