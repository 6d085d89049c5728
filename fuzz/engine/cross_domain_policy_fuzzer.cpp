// Policy files from any site: whatever the bytes, no read outside them, and
// a text that is no well-formed policy allows nobody anything.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/flash/CrossDomainPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::CrossDomainPolicy policy = engine::CrossDomainPolicy::Parse(text);
  for (const char* host : {"example.com", "s1.games.example", "127.0.0.1", ""}) {
    for (bool secure : {false, true}) {
      bool allows = policy.Allows(host, secure, !secure);
      bool header = policy.AllowsHeader(host, secure, !secure, "X-Game");
      if (!policy.well_formed() && (allows || header)) std::abort();
    }
  }
  return 0;
}
