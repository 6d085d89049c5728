// The platform's sites as origins, and which "Origin" values they let in.
#include <gtest/gtest.h>

#include "engine/relay/SocketOrigins.h"

namespace {

using List = std::vector<std::string>;

// Each accepted site yields its http origin and then its https one, with a port left out where it
// is the scheme's default: a site on port 443 keeps the number on http and drops it on https.
// Hosts come out in lower case, and international names in punycode.
TEST(SocketOrigins, EachSiteStandsForItsHttpAndHttpsOrigin) {
  const struct {
    const char* sites;
    List origins;
    // A site that shares an origin with an earlier one is rejected whole: a.example:80 has the
    // same http origin as a.example, so its https origin on port 80 is not added either.
    List rejected;
  } kCases[] = {
      {"game.example:8632", {"http://game.example:8632", "https://game.example:8632"}, {}},
      {" Game.Example , www.example:443 ,",
       {"http://game.example", "https://game.example", "http://www.example:443", "https://www.example"},
       {}},
      {"127.0.0.1:80", {"http://127.0.0.1", "https://127.0.0.1:80"}, {}},
      {"[::1]:8632", {"http://[::1]:8632", "https://[::1]:8632"}, {}},
      {"bücher.example", {"http://xn--bcher-kva.example", "https://xn--bcher-kva.example"}, {}},
      {"a.example,a.example:80,http://b.example,c.example/path,d.example:0,e.example:99999,u@f.example,g h",
       {"http://a.example", "https://a.example"},
       {"a.example:80", "http://b.example", "c.example/path", "d.example:0", "e.example:99999", "u@f.example",
        "g h"}},
      {"", {}, {}},
  };
  for (const auto& c : kCases) {
    engine::SocketOrigins parsed = engine::ParseSocketSites(c.sites);
    EXPECT_EQ(parsed.origins, c.origins) << c.sites;
    EXPECT_EQ(parsed.rejected, c.rejected) << c.sites;
  }
}

TEST(SocketOrigins, OnlyTheSitesOwnOriginsAreAllowed) {
  // The first site names a port, so its origin without one must fail; the second names none, so
  // its plain http origin passes. Scheme, host and port have to match as a whole, ignoring case.
  engine::SocketOrigins sites = engine::ParseSocketSites("game.example:8632,www.example");
  const struct {
    const char* origin;
    bool allowed;
  } kCases[] = {
      {"http://game.example:8632", true},
      {"https://game.example:8632", true},
      {"HTTP://Game.Example:8632", true},
      {"http://www.example", true},
      {"", false},
      {"null", false},
      {"http://game.example", false},
      {"http://game.example:8633", false},
      {"http://game.example:8632/", false},
      {"http://game.example:8632.evil.example", false},
      {"http://evil.example", false},
      {"http://sub.www.example", false},
      {"ws://game.example:8632", false},
      {"http://game.example:8632, http://evil.example", false},  // two Origin headers
  };
  for (const auto& c : kCases) EXPECT_EQ(sites.Allows(c.origin), c.allowed) << c.origin;
  EXPECT_FALSE(engine::SocketOrigins().Allows("http://game.example:8632")) << "no site, no page";
}

}  // namespace
