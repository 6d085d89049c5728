// The profile reader on arbitrary config.ini contents: the keys the client
// reads, and a section and key named by the file's own first line, with
// buffers from none to roomy. Every answer must fit its buffer.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

std::u16string g_path;

bool WriteFile(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(platform::ToUtf8(g_path).c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  return written;
}

void Read(const std::u16string& section, const std::u16string& key, size_t buffer_size) {
  const std::u16string value = platform::GetPrivateProfileString(section, key, u"default", g_path, buffer_size);
  if (value.size() >= std::max<size_t>(buffer_size, 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/profile_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_path = platform::FromUtf8(std::string(pattern) + "/config.ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFile(data, size)) return 0;
  Read(u"vopa", u"uid", 256);
  Read(u"VOPA", u"FileName", 256);
  // "section/key" from the first line, when there is one.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string first = text.substr(0, text.find('\n'));
  const size_t slash = first.find('/');
  if (slash != std::string::npos && first.size() < 64) {
    const std::u16string section = platform::FromUtf8(first.substr(0, slash));
    const std::u16string key = platform::FromUtf8(first.substr(slash + 1));
    for (size_t buffer : {0, 1, 2, 8, 256}) Read(section, key, buffer);
  }
  return 0;
}
