/*
 * Wraps a GLib key file held in memory: the constructor fills it, the getters and setters work on
 * that copy alone, and Save turns the whole of it into text for SettingsWriter. The constructor
 * asks SettingsWriter for waiting text before it turns to the disk, so an object made right after
 * another's Save starts from the saved values. Two objects on one path do not see each other's
 * later changes, and the text saved last replaces the whole file.
 */
#include "platform/SettingsFile.h"

#include <glib.h>

#include "platform/SettingsWriter.h"
#include "platform/Text.h"

namespace platform {

// A small file in the page cache, and its values are wanted at once: read
// here, unlike the writes, which may wait for the disk.
SettingsFile::SettingsFile(std::u16string path) : path_(std::move(path)), file_(g_key_file_new()) {
  const std::string file = ToUtf8(path_);
  if (std::optional<std::string> pending = SettingsWriter::Get().Pending(file))
    g_key_file_load_from_data(file_.get(), pending->data(), pending->size(), G_KEY_FILE_NONE, nullptr);
  else
    g_key_file_load_from_file(file_.get(), file.c_str(), G_KEY_FILE_NONE, nullptr);
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::KeyFileFree::operator()(GKeyFile* file) const { g_key_file_free(file); }

std::optional<int> SettingsFile::GetInt(const std::string& group, const std::string& key) const {
  GError* error = nullptr;
  const int value = g_key_file_get_integer(file_.get(), group.c_str(), key.c_str(), &error);
  // GLib returns 0 for a stored 0 and for a failure alike, so only |error| tells a missing or
  // malformed value from a real one.
  if (!error) return value;
  g_error_free(error);
  return std::nullopt;
}

std::optional<bool> SettingsFile::GetBool(const std::string& group, const std::string& key) const {
  GError* error = nullptr;
  const bool value = g_key_file_get_boolean(file_.get(), group.c_str(), key.c_str(), &error);
  if (!error) return value;
  g_error_free(error);
  return std::nullopt;
}

void SettingsFile::SetInt(const std::string& group, const std::string& key, int value) {
  g_key_file_set_integer(file_.get(), group.c_str(), key.c_str(), value);
}

void SettingsFile::SetBool(const std::string& group, const std::string& key, bool value) {
  g_key_file_set_boolean(file_.get(), group.c_str(), key.c_str(), value);
}

void SettingsFile::Remove(const std::string& group, const std::string& key) {
  g_key_file_remove_key(file_.get(), group.c_str(), key.c_str(), nullptr);
}

bool SettingsFile::Save() const {
  if (path_.empty()) return false;
  gsize size = 0;
  gchar* text = g_key_file_to_data(file_.get(), &size, nullptr);
  SettingsWriter::Get().Write(ToUtf8(path_), std::string(text, size));
  g_free(text);
  return true;
}

// Different texts can share a key: "a=b" and "a[b" both become "a_b", and an empty text gets the
// same "_" as "=" does.
std::string SettingsFile::KeyFor(const std::string& text) {
  std::string key = text;
  for (char& c : key) {
    if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r') c = '_';
  }
  if (!key.empty() && key.front() == ' ') key.front() = '_';
  if (!key.empty() && key.back() == ' ') key.back() = '_';
  return key.empty() ? "_" : key;
}

}  // namespace platform
