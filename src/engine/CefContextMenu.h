#pragma once

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// What a context menu was opened on (bits of GetTypeFlags).
enum cef_context_menu_type_flags_t {
  CM_TYPEFLAG_NONE = 0,
  CM_TYPEFLAG_PAGE = 1 << 0,
  CM_TYPEFLAG_FRAME = 1 << 1,
  CM_TYPEFLAG_LINK = 1 << 2,
  CM_TYPEFLAG_MEDIA = 1 << 3,
  CM_TYPEFLAG_SELECTION = 1 << 4,
  CM_TYPEFLAG_EDITABLE = 1 << 5,
};

// Where and on what a context menu was opened. UI thread.
class CefContextMenuParams : public virtual CefBaseRefCounted {
 public:
  virtual int GetXCoord() = 0;
  virtual int GetYCoord() = 0;
  // cef_context_menu_type_flags_t bits. On this engine CM_TYPEFLAG_PAGE
  // stands for the page's plain content, whichever frame it is in;
  // CM_TYPEFLAG_FRAME is never set.
  virtual int GetTypeFlags() = 0;
  virtual CefString GetLinkUrl() = 0;
  virtual CefString GetSourceUrl() = 0;
  virtual bool IsEditable() = 0;
};

// The items of a context menu about to be shown. Clearing it shows no menu.
// Valid only during OnBeforeContextMenu; UI thread.
class CefMenuModel : public virtual CefBaseRefCounted {
 public:
  virtual int GetCount() = 0;
  virtual bool Clear() = 0;
};
