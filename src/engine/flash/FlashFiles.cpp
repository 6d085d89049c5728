#include "engine/flash/FlashFiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes |text|; nothing when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The relative path's segments, or nothing when one of them could lead
// anywhere but down into the folder.
std::optional<std::vector<std::string>> SafeSegments(const std::string& relative) {
  std::vector<std::string> segments;
  size_t start = 0;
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
  return runtime_dir.empty() || runtime_dir.back() == '/' ? runtime_dir + folder : runtime_dir + "/" + folder;
}

std::optional<std::string> ResolveFlashFile(const std::string& folder, std::string_view uri_path) {
  if (folder.empty() || uri_path.size() < 2 || uri_path.front() != '/') return std::nullopt;
  std::optional<std::string> decoded = PercentDecode(uri_path.substr(1));
  if (!decoded) return std::nullopt;
  for (char c : *decoded)
    if (c == '\0' || c == '\\') return std::nullopt;
  std::optional<std::vector<std::string>> segments = SafeSegments(*decoded);
  if (!segments) return std::nullopt;

  std::optional<std::string> root = RealPath(folder);
  std::optional<std::string> file = RealPath(folder + "/" + *decoded);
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
  for (const Type& type : kTypes)
    if (EndsWith(path, type.suffix)) return type.type;
  return "application/octet-stream";
}

}  // namespace engine
