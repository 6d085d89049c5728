/*
 * Derives the runtime folder from a switch value, maps request paths to files in it and picks a
 * content type by suffix. ResolveFlashFile checks the decoded text segment by segment, then
 * compares real paths on disk, since a symbolic link can leave the folder without any dots in its
 * name. A refusal is an empty optional that carries no reason.
 */
#include "engine/flash/FlashFiles.h"

#include <glib.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

// The relative path's segments, or nothing when one of them could lead
// anywhere but down into the folder.
std::optional<std::vector<std::string>> SafeSegments(const std::string& relative) {
  std::vector<std::string> segments;
  size_t start = 0;
  // The <= gives a trailing slash one more, empty segment, so "a/" is refused, and so is an empty
  // path.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string segment = relative.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    segments.push_back(std::move(segment));
    start = end + 1;
  }
  return segments;
}

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string FlashFolderFromSwitch(const std::string& runtime_dir, const std::string& plugin_path) {
  if (plugin_path.empty()) return std::string();
  std::string path = plugin_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (!folder.empty() && folder.front() == '/') return folder;
  if (folder.empty()) return runtime_dir;
  // For example, "/opt/app" with "plugins\flash.dll" gives "/opt/app/plugins"; the slash is added
  // only where the directory lacks one.
  return runtime_dir.empty() || runtime_dir.back() == '/' ? runtime_dir + folder : runtime_dir + "/" + folder;
}

std::optional<std::string> ResolveFlashFile(const std::string& folder, std::string_view uri_path) {
  if (folder.empty() || uri_path.size() < 2 || uri_path.front() != '/') return std::nullopt;
  // GLib refuses malformed escapes and an escaped NUL.
  std::string escaped(uri_path.substr(1));
  // Decoding has to come before the checks, so that "%2e%2e" is seen as ".." and "%2F" as a
  // separator.
  gchar* unescaped = g_uri_unescape_string(escaped.c_str(), nullptr);
  if (!unescaped) return std::nullopt;
  std::optional<std::string> decoded(unescaped);
  g_free(unescaped);
  for (char c : *decoded)
    if (c == '\0' || c == '\\') return std::nullopt;
  std::optional<std::vector<std::string>> segments = SafeSegments(*decoded);
  if (!segments) return std::nullopt;

  std::optional<std::string> root = RealPath(folder);
  std::optional<std::string> file = RealPath(folder + "/" + *decoded);
  // The slash is part of the compared prefix: with root "/srv/flash", the file
  // "/srv/flash-old/a.js" would otherwise pass. RealPath gives nothing for a missing file, which
  // ends here too.
  if (!root || !file || file->compare(0, root->size() + 1, *root + "/") != 0) return std::nullopt;
  struct stat info;
  if (stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return file;
}

const char* FlashContentType(std::string_view path) {
  struct Type {
    std::string_view suffix;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".wasm", "application/wasm"}, {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".map", "application/json"},  {".json", "application/json"}, {".swf", "application/x-shockwave-flash"},
  };
  // Suffixes match by exact case, so "a.wasm" finds its type and "A.WASM" gets the fallback.
  for (const Type& type : kTypes)
    if (EndsWith(path, type.suffix)) return type.type;
  return "application/octet-stream";
}

}  // namespace engine
