#pragma once

#include <cstdint>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// A download's state when the handler hears of it (a snapshot). UI thread.
class CefDownloadItem : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  virtual int64_t GetReceivedBytes() = 0;
  // -1 when unknown.
  virtual int64_t GetTotalBytes() = 0;
  // 0 to 100, -1 when unknown.
  virtual int GetPercentComplete() = 0;
  virtual uint32_t GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetFullPath() = 0;
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetMimeType() = 0;
};

// Lets a download go on. When it is released without Continue the download
// is cancelled. Any thread.
class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
 public:
  // |download_path| empty: the user's download folder with the suggested
  // name. |show_dialog| is not supported and ignored.
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

// Controls a running download. Any thread.
class CefDownloadItemCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Cancel() = 0;
};
