/*
 * Wraps WebKitGTK's menus, hit tests, downloads, file choosers and script dialogs in the objects
 * the application's handlers work with. The callbacks accept one answer: the first Continue or
 * Cancel reaches WebKit and later calls return at once. A download or script dialog whose callback
 * is destroyed unanswered is cancelled or closed.
 */
#include "engine/webkit/EngineCallbacks.h"

#include <string>
#include <vector>

namespace engine {

namespace {

// The server names a download: only the last component of its name is used,
// so that the name cannot lead out of the download folder.
std::string SafeFileName(const std::string& suggested) {
  // "../../a.txt" gives "a.txt". An empty name is replaced first, because its base name would be
  // ".".
  char* base = g_path_get_basename(suggested.empty() ? "download" : suggested.c_str());
  std::string name = base;
  g_free(base);
  // These results name a folder and not a file; "/" for example stays "/" as its own base name.
  if (name.empty() || name == "." || name == ".." || name == G_DIR_SEPARATOR_S) return "download";
  return name;
}

}  // namespace

// The flags add up: an image inside a link sets both the link and the media flag, and fills link_
// as well as source_. The page flag is set only when nothing more specific matched.
ContextMenuParams::ContextMenuParams(WebKitHitTestResult* hit, GdkEvent* event) {
  double x = 0, y = 0;
  if (event && gdk_event_get_coords(event, &x, &y)) {
    x_ = static_cast<int>(x);
    y_ = static_cast<int>(y);
  }
  if (webkit_hit_test_result_context_is_link(hit)) {
    flags_ |= CM_TYPEFLAG_LINK;
    link_ = std::string(webkit_hit_test_result_get_link_uri(hit) ? webkit_hit_test_result_get_link_uri(hit) : "");
  }
  if (webkit_hit_test_result_context_is_image(hit) || webkit_hit_test_result_context_is_media(hit)) {
    flags_ |= CM_TYPEFLAG_MEDIA;
    // An image address wins over a media address; with neither, source_ is empty.
    const char* source = webkit_hit_test_result_get_image_uri(hit);
    if (!source) source = webkit_hit_test_result_get_media_uri(hit);
    source_ = std::string(source ? source : "");
  }
  if (webkit_hit_test_result_context_is_selection(hit)) flags_ |= CM_TYPEFLAG_SELECTION;
  if (webkit_hit_test_result_context_is_editable(hit)) flags_ |= CM_TYPEFLAG_EDITABLE;
  // WebKit marks the page's plain content as "document".
  if (!flags_ && (webkit_hit_test_result_get_context(hit) & WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT))
    flags_ |= CM_TYPEFLAG_PAGE;
}

int MenuModel::GetCount() {
  // A model without a menu counts as empty, and Clear reports false for it.
  return menu_ ? static_cast<int>(webkit_context_menu_get_n_items(menu_)) : 0;
}

bool MenuModel::Clear() {
  if (!menu_) return false;
  webkit_context_menu_remove_all(menu_);
  return true;
}

// Takes a snapshot: sizes, type, address and path are read once, so the object does not follow the
// download's later progress.
DownloadItem::DownloadItem(WebKitDownload* download, uint32_t id, const CefString& suggested_name)
    : id_(id), suggested_(suggested_name) {
  received_ = static_cast<int64_t>(webkit_download_get_received_data_length(download));
  // There is no response until the server has answered.
  if (WebKitURIResponse* response = webkit_download_get_response(download)) {
    guint64 length = webkit_uri_response_get_content_length(response);
    // A length of 0 means the size is not known, so total_ keeps its initial value.
    if (length > 0) total_ = static_cast<int64_t>(length);
    const char* mime = webkit_uri_response_get_mime_type(response);
    mime_ = std::string(mime ? mime : "");
  }
  if (WebKitURIRequest* request = webkit_download_get_request(download)) {
    const char* uri = webkit_uri_request_get_uri(request);
    url_ = std::string(uri ? uri : "");
  }
  if (const char* destination = webkit_download_get_destination(download)) {
    char* path = g_filename_from_uri(destination, nullptr, nullptr);
    path_ = std::string(path ? path : destination);
    g_free(path);
  }
}

// 2 of 3 bytes give 66, as the division drops the fraction. An unknown total gives -1, but a
// completed download is 100 whatever its sizes say.
int DownloadItem::GetPercentComplete() {
  if (state_ == State::kComplete) return 100;
  if (total_ <= 0) return -1;
  return static_cast<int>(received_ * 100 / total_);
}

// Dropping the callback without calling Continue means refusing the download.
BeforeDownloadCallback::~BeforeDownloadCallback() {
  if (!answered_) webkit_download_cancel(download_.get());
}

void BeforeDownloadCallback::Continue(const CefString& download_path, bool) {
  if (answered_) return;
  // Also keeps the destructor from cancelling the download that is now accepted.
  answered_ = true;
  std::string path = download_path.ToString();
  if (path.empty()) {
    // Null when the user has no download folder configured; the home directory is used then.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    char* joined = g_build_filename(folder ? folder : g_get_home_dir(), SafeFileName(suggested_name_).c_str(), nullptr);
    path = joined;
    g_free(joined);
  }
  // The 4.1 API takes the destination as a URI.
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download_.get(), uri ? uri : path.c_str());
  g_free(uri);
}

void FileDialogCallback::Continue(int, const std::vector<CefString>& file_paths) {
  if (!request_) return;
  std::vector<std::string> paths;
  for (const auto& path : file_paths) paths.push_back(path.ToString());
  // Filled in a second loop because growing paths could move its strings and leave earlier
  // pointers dangling.
  std::vector<const char*> pointers;
  for (const auto& path : paths) pointers.push_back(path.c_str());
  // WebKit reads the array up to a null entry.
  pointers.push_back(nullptr);
  webkit_file_chooser_request_select_files(request_.get(), pointers.data());
  // Dropping the request marks it as answered, so a later Continue or Cancel does nothing.
  request_.reset();
}

void FileDialogCallback::Cancel() {
  if (!request_) return;
  webkit_file_chooser_request_cancel(request_.get());
  request_.reset();
}

JSDialogCallback::~JSDialogCallback() {
  // Dismissed unanswered: WebKit's defaults (confirm false, prompt null).
  if (dialog_) {
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
  }
}

// Gives up the reference without closing the dialog. With dialog_ null, the destructor and a later
// Continue leave it alone.
void JSDialogCallback::Disown() {
  if (dialog_) webkit_script_dialog_unref(std::exchange(dialog_, nullptr));
}

void JSDialogCallback::Continue(bool success, const CefString& user_input) {
  if (!dialog_) return;
  switch (webkit_script_dialog_get_dialog_type(dialog_)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog_, success);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // A refused prompt gets no text, so the page's script receives null, not an empty string.
      if (success) webkit_script_dialog_prompt_set_text(dialog_, user_input.ToString().c_str());
      break;
    default:
      // An alert carries no answer and only needs closing.
      break;
  }
  // Closing comes after the answer is set, since it ends the dialog with whatever it holds by
  // then.
  webkit_script_dialog_close(dialog_);
  webkit_script_dialog_unref(std::exchange(dialog_, nullptr));
}

}  // namespace engine
