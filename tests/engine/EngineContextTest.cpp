// The sites process-per-site compares.
#include <gtest/gtest.h>

#include "engine/EngineContext.h"

namespace {

TEST(SiteOfTest, SchemeHostAndPortMakeTheSite) {
  const struct {
    const char* url;
    const char* site;
  } kCases[] = {
      {"http://127.0.0.1:8631/game/s/wdAccess/?name=vopa", "http://127.0.0.1:8631"},
      {"http://127.0.0.1:8631/game/play/?m=game&sid=1|a|b", "http://127.0.0.1:8631"},
      {"http://127.0.0.1:8632/wd/", "http://127.0.0.1:8632"},      // another port, another site
      {"https://127.0.0.1:8631/", "https://127.0.0.1:8631"},      // another scheme, another site
      {"HTTP://Example.COM/x", "http://example.com:80"},
      {"http://example.com:80/x", "http://example.com:80"},       // the default port, written or not
      {"https://example.com", "https://example.com:443"},
      {"http://user:pw@example.com:8080/#top", "http://example.com:8080"},
      {"file:///opt/kestrune/resources/pages/stopped.html", ""},  // no host: shares with nobody
      {"about:blank", ""},
      {"data:text/html,<p>x</p>", ""},
      {"", ""},
      {"not an address", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(engine::SiteOf(c.url), c.site) << c.url;
}

}  // namespace
