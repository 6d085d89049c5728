/*
 * Looks up one value in an INI file by scanning its text line by line. ReadBounded loads the start
 * of the file into memory, FindValue searches it for the section and key, and Cut limits whatever
 * is returned, the default included. FindValue folds only the names found in the file, so its
 * caller must pass section and key already folded. The file is read again for each lookup.
 */
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "platform/Text.h"

namespace platform {

namespace {

std::string Trim(const std::string& text) {
  const char* spaces = " \t\r\n\f\v";
  size_t begin = text.find_first_not_of(spaces);
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(spaces);
  return text.substr(begin, end - begin + 1);
}

// ASCII case folding is what the profile functions do for the names people
// write in these files.
std::string Fold(std::string text) {
  for (auto& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Unquote(const std::string& value) {
  // The size test keeps a lone quote character from counting as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::u16string Cut(std::u16string value, size_t buffer_size) {
  // One place is kept for a terminating zero: a size of 256 keeps 255 UTF-16 units, and 0 or 1
  // keeps none.
  size_t keep = buffer_size == 0 ? 0 : buffer_size - 1;
  if (value.size() > keep) value.resize(keep);
  return value;
}

// The first matching key wins. A section that appears twice is searched in both places.
bool FindValue(std::istream& in, const std::string& section, const std::string& key, std::string* value) {
  std::string line;
  bool in_section = false;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      // A header without its closing bracket still counts: "[Main" opens the same section as
      // "[Main]".
      std::string name = close == std::string::npos ? text.substr(1) : text.substr(1, close - 1);
      in_section = Fold(Trim(name)) == section;
      continue;
    }
    if (!in_section) continue;
    // Only the first "=" separates, so "url=a=b" has the value "a=b".
    size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    if (Fold(Trim(text.substr(0, equals))) != key) continue;
    *value = Unquote(Trim(text.substr(equals + 1)));
    return true;
  }
  return false;
}

// The first kMaxProfileBytes of a regular file; nothing for anything else.
// A FIFO would block the reader and a huge file (one endless line included)
// would grow it without bound; a real profile is a few hundred bytes.
bool ReadBounded(const std::u16string& path, std::string* text) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  text->clear();
  char buffer[16384];
  while (ok && text->size() < kMaxProfileBytes) {
    // The request shrinks near the limit: with 60000 bytes read, at most 5536 more are asked for.
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, kMaxProfileBytes - text->size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero is the end of the file; a read error fails the whole call, and the caller then uses
      // the default.
      ok = got == 0;
      break;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::u16string GetPrivateProfileString(const std::u16string& section,
                                       const std::u16string& key,
                                       const std::u16string& default_value,
                                       const std::u16string& file_path,
                                       size_t buffer_size) {
  std::string text;
  std::string value;
  if (!ReadBounded(file_path, &text)) return Cut(default_value, buffer_size);
  std::istringstream in(text);
  if (!FindValue(in, Fold(ToUtf8(section)), Fold(ToUtf8(key)), &value))
    return Cut(default_value, buffer_size);
  return Cut(FromUtf8(value), buffer_size);
}

}  // namespace platform
