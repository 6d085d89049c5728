#pragma once

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// A page element as the render process reports it (a snapshot taken when the
// element got the focus). Render thread.
class CefDOMNode : public virtual CefBaseRefCounted {
 public:
  // A text field or text area that accepts input, or content the user can
  // edit (contenteditable).
  virtual bool IsEditable() = 0;
  virtual bool IsElement() = 0;
  // Upper-case tag name ("INPUT").
  virtual CefString GetElementTagName() = 0;
};
