#include "platform/IdentityFile.h"

#include <glib.h>

#include "platform/Text.h"

namespace platform {

namespace {

// The reader keeps the first 255 characters of a value.
constexpr size_t kMaxValueLength = 255;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v'; }

// One value as the reader gets it back: it trims spaces and drops one pair of
// enclosing quotes, so such values go inside a pair of quotes of their own.
// GKeyFile's escapes ("\s") mean nothing to that reader, hence by hand.
std::optional<std::string> FormatValue(const char* key, const std::u16string& value, std::string* error) {
  if (value.find_first_of(u"\r\n", 0, 3) != std::u16string::npos) {
    *error = std::string("the ") + key + " must be one line";
    return std::nullopt;
  }
  if (value.size() > kMaxValueLength) {
    *error = std::string("the ") + key + " is longer than 255 characters";
    return std::nullopt;
  }
  bool edge_space = !value.empty() && (IsSpace(value.front()) || IsSpace(value.back()));
  bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
  std::string text = ToUtf8(value);
  if (edge_space || quoted) text = "\"" + text + "\"";
  return std::string(key) + "=" + text + "\n";
}

}  // namespace

std::optional<std::string> FormatIdentity(const std::u16string& uid, const std::u16string& file_name,
                                          std::string* error) {
  auto uid_line = FormatValue("uid", uid, error);
  if (!uid_line) return std::nullopt;
  auto file_name_line = FormatValue("filename", file_name, error);
  if (!file_name_line) return std::nullopt;
  return "[vopa]\n" + *uid_line + *file_name_line;
}

bool WriteIdentityFile(const std::u16string& path, const std::u16string& uid, const std::u16string& file_name,
                       std::string* error) {
  auto text = FormatIdentity(uid, file_name, error);
  if (!text) return false;
  std::string file = ToUtf8(path);
  gchar* folder = g_path_get_dirname(file.c_str());
  int made = g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (made != 0) {
    *error = "cannot make the folder of " + file;
    return false;
  }
  GError* failure = nullptr;
  if (!g_file_set_contents_full(file.c_str(), text->data(), static_cast<gssize>(text->size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &failure)) {
    *error = failure ? failure->message : "cannot write " + file;
    g_clear_error(&failure);
    return false;
  }
  return true;
}

}  // namespace platform
