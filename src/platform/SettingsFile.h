#pragma once

#include <memory>
#include <optional>
#include <string>

typedef struct _GKeyFile GKeyFile;

namespace platform {

// A small file of the player's settings in the desktop's key file format
// ("[group]" lines, then "key=value"). Read once when made; changes stay in
// memory until Save. A missing or unreadable file reads as empty, so the
// defaults hold. UI thread only.
class SettingsFile {
 public:
  explicit SettingsFile(std::u16string path);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  std::optional<int> GetInt(const std::string& group, const std::string& key) const;
  std::optional<bool> GetBool(const std::string& group, const std::string& key) const;
  void SetInt(const std::string& group, const std::string& key, int value);
  void SetBool(const std::string& group, const std::string& key, bool value);
  void Remove(const std::string& group, const std::string& key);

  // Writes the file on the settings writer's thread (SettingsWriter; a new
  // file replaces the old one at once, so a crash leaves one or the other),
  // making its folder for the player alone first. Files read from then on
  // see the change. False without a path.
  bool Save() const;

  // A key any text can be stored under: characters the format gives a
  // meaning ("=", "[", "]", line ends, leading and trailing spaces) are
  // replaced by "_".
  static std::string KeyFor(const std::string& text);

 private:
  struct KeyFileFree {
    void operator()(GKeyFile* file) const;
  };

  std::u16string path_;
  std::unique_ptr<GKeyFile, KeyFileFree> file_;
};

}  // namespace platform
