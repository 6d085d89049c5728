/*
 * Carries WebKit's menu, download, file chooser and script dialog objects to handlers behind the
 * Cef interfaces. The two classes that describe an event, ContextMenuParams and DownloadItem,
 * answer from their own fields, while MenuModel and the callbacks act on the WebKit object itself.
 * Lifetime sets these apart: MenuModel only borrows its menu, whereas each callback holds a
 * reference, so a handler may keep one and answer later.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "engine/CefContextMenu.h"
#include "engine/CefDialogCallbacks.h"
#include "engine/CefDownload.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {

// The engine objects handed to handlers, over WebKit's. UI thread.

class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(WebKitHitTestResult* hit, GdkEvent* event);
  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  int GetTypeFlags() override { return flags_; }
  CefString GetLinkUrl() override { return link_; }
  CefString GetSourceUrl() override { return source_; }
  bool IsEditable() override { return (flags_ & CM_TYPEFLAG_EDITABLE) != 0; }

 private:
  int x_ = 0;
  int y_ = 0;
  int flags_ = 0;
  CefString link_;
  CefString source_;
  IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

// Valid until Invalidate (the end of OnBeforeContextMenu).
class MenuModel : public CefMenuModel {
 public:
  explicit MenuModel(WebKitContextMenu* menu) : menu_(menu) {}
  int GetCount() override;
  bool Clear() override;
  // Handlers may still hold references to the model afterwards: the object lives on, but has no
  // menu to work on.
  void Invalidate() { menu_ = nullptr; }

 private:
  // Nothing here keeps the menu alive, so Invalidate has to run before WebKit frees it.
  WebKitContextMenu* menu_;  // not owned
  IMPLEMENT_REFCOUNTING(MenuModel);
};

// Keeps no pointer to the WebKitDownload, so the byte counts do not follow a running download by
// themselves.
class DownloadItem : public CefDownloadItem {
 public:
  DownloadItem(WebKitDownload* download, uint32_t id, const CefString& suggested_name);
  bool IsValid() override { return true; }
  bool IsInProgress() override { return state_ == State::kRunning; }
  bool IsComplete() override { return state_ == State::kComplete; }
  bool IsCanceled() override { return state_ == State::kCanceled; }
  int64_t GetReceivedBytes() override { return received_; }
  int64_t GetTotalBytes() override { return total_; }
  int GetPercentComplete() override;
  uint32_t GetId() override { return id_; }
  CefString GetURL() override { return url_; }
  CefString GetFullPath() override { return path_; }
  CefString GetSuggestedFileName() override { return suggested_; }
  CefString GetMimeType() override { return mime_; }

  // kFailed has no getter of its own: a failed download shows as IsInProgress, IsComplete and
  // IsCanceled all being false.
  enum class State { kRunning, kComplete, kCanceled, kFailed };
  void SetState(State state) { state_ = state; }

 private:
  State state_ = State::kRunning;
  int64_t received_ = 0;
  // Starts at -1, which sets a size not known apart from an empty file; a percentage can be
  // divided from neither.
  int64_t total_ = -1;
  uint32_t id_;
  CefString url_, path_, suggested_, mime_;
  IMPLEMENT_REFCOUNTING(DownloadItem);
};

// Sets the download's destination; cancels it when dropped unanswered.
class BeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  // |suggested_name| is the server's name for the file (UTF-8).
  BeforeDownloadCallback(WebKitDownload* download, std::string suggested_name)
      : download_(GObjectPtr<WebKitDownload>::Retain(download)), suggested_name_(std::move(suggested_name)) {}
  ~BeforeDownloadCallback() override;
  void Continue(const CefString& download_path, bool show_dialog) override;

 private:
  GObjectPtr<WebKitDownload> download_;
  std::string suggested_name_;
  // Tells an answered download from a dropped one; without it the destructor could cancel a
  // download that Continue had let go ahead.
  bool answered_ = false;
  IMPLEMENT_REFCOUNTING(BeforeDownloadCallback);
};

class DownloadItemCallback : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallback(WebKitDownload* download) : download_(GObjectPtr<WebKitDownload>::Retain(download)) {}
  void Cancel() override { webkit_download_cancel(download_.get()); }

 private:
  GObjectPtr<WebKitDownload> download_;
  IMPLEMENT_REFCOUNTING(DownloadItemCallback);
};

class FileDialogCallback : public CefFileDialogCallback {
 public:
  explicit FileDialogCallback(WebKitFileChooserRequest* request)
      : request_(GObjectPtr<WebKitFileChooserRequest>::Retain(request)) {}
  // Dropping the callback counts as cancelling. After an answer request_ is already reset, so this
  // last Cancel has no request left to act on.
  ~FileDialogCallback() override { Cancel(); }
  void Continue(int selected_accept_filter, const std::vector<CefString>& file_paths) override;
  void Cancel() override;

 private:
  GObjectPtr<WebKitFileChooserRequest> request_;  // reset once answered
  IMPLEMENT_REFCOUNTING(FileDialogCallback);
};

class JSDialogCallback : public CefJSDialogCallback {
 public:
  // A script dialog is a boxed type, not a GObject, so GObjectPtr cannot hold it: the reference
  // taken here has to be given back by hand.
  explicit JSDialogCallback(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}
  ~JSDialogCallback() override;
  void Continue(bool success, const CefString& user_input) override;
  // WebKit answers the dialog itself: let go without closing it.
  void Disown();

 private:
  WebKitScriptDialog* dialog_;  // owned reference; null once answered
  IMPLEMENT_REFCOUNTING(JSDialogCallback);
};

}  // namespace engine
