/*
 * Path and file-system helpers that take UTF-16 paths and turn them into UTF-8 for the system
 * calls. Splitting and directory creation accept both slashes as separators, while joining adds
 * "/". The two write checks try the real operation, so their answer describes only that moment.
 */
#include "platform/Paths.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/Text.h"

namespace platform {

namespace {
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
}  // namespace

std::u16string GetModulePath() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return {};
  return FromUtf8(std::string_view(buffer, static_cast<size_t>(length)));
}

std::u16string FolderOf(const std::u16string& path) {
  // Scans from the end: "/opt/app/run" gives "/opt/app/".
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

std::u16string GetProgramFolder() { return FolderOf(GetModulePath()); }

bool PathExists(const std::u16string& path) {
  struct stat info;
  return ::stat(ToUtf8(path).c_str(), &info) == 0;
}

bool DirectoryExists(const std::u16string& path) {
  struct stat info;
  return ::stat(ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryTree(const std::u16string& path) {
  std::string utf8 = ToUtf8(path);
  // Starting at 1 keeps a leading "/" from becoming an empty level: "/a/b" is made as "/a", then
  // "/a/b".
  for (size_t i = 1; i <= utf8.size(); ++i) {
    if (i < utf8.size() && utf8[i] != '/' && utf8[i] != '\\') continue;
    std::string level = utf8.substr(0, i);
    // Only the player may look into what we create for them: the data holds
    // their session and the log their id.
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST is also reported for a plain file, so the level itself has to be checked.
    if (!DirectoryExists(FromUtf8(level))) return false;
  }
  return DirectoryExists(path);
}

bool CanWriteInFolder(const std::u16string& path) {
  std::string probe = ToUtf8(CombinePath(path, u".kestrune-write-XXXXXX"));
  // Replaces the X's in place, so |probe| then names the file to unlink.
  const int fd = g_mkstemp_full(probe.data(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool CanAppendToFile(const std::u16string& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::u16string CombinePath(const std::u16string& folder, const std::u16string& name) {
  // An empty folder leaves the name relative instead of turning it into "/name".
  if (folder.empty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + u"/" + name;
}

std::u16string FileUrlOf(const std::u16string& path) {
  gchar* url = g_filename_to_uri(ToUtf8(path).c_str(), nullptr, nullptr);
  if (!url) return {};
  std::u16string result = FromUtf8(url);
  g_free(url);
  return result;
}

}  // namespace platform
