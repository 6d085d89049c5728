#pragma once

#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// Answers a file chooser the dialog handler took over. Released without an
// answer, the chooser is cancelled. UI thread.
class CefFileDialogCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int selected_accept_filter, const std::vector<CefString>& file_paths) = 0;
  virtual void Cancel() = 0;
};

// Answers a JavaScript dialog the dialog handler took over. Released without
// an answer, the dialog is dismissed (confirm false, prompt null). UI thread.
class CefJSDialogCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(bool success, const CefString& user_input) = 0;
};

// Data being dragged over a view. This engine never reports drags; the type
// keeps its place in the interface.
class CefDragData : public virtual CefBaseRefCounted {};
