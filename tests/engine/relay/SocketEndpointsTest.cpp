/*
 * Runs a table of comma-separated endpoint texts through the parser and compares two results, the
 * endpoints it could read and the entries it turned away, both in input order. Blank entries
 * between commas land in neither list.
 */
#include <gtest/gtest.h>

#include "engine/relay/SocketEndpoints.h"

using engine::ParseSocketEndpoints;
using engine::SocketEndpoint;

TEST(SocketEndpointsTest, ReadsListsAndSkipsWhatIsMalformed) {
  const struct {
    const char* text;
    std::vector<SocketEndpoint> endpoints;
    // A repeated entry is rejected too: h:1,h:1,H:1 yields h and H on port 1 with one h:1
    // rejected, so host names differ by case here.
    std::vector<std::string> rejected;
  } kCases[] = {
      {"", {}, {}},
      {" , ,", {}, {}},
      {"127.0.0.1:8634", {{"127.0.0.1", 8634}}, {}},
      {" game.example.com:443 ,127.0.0.1:1", {{"game.example.com", 443}, {"127.0.0.1", 1}}, {}},
      {"[::1]:9000,[fe80::1%eth0]:1", {{"::1", 9000}}, {"[fe80::1%eth0]:1"}},
      {"host:65535,host:65536,host:0,host:-1", {{"host", 65535}}, {"host:65536", "host:0", "host:-1"}},
      {"host,host:,:80,host:80x,host: 80", {}, {"host", "host:", ":80", "host:80x", "host: 80"}},
      {"::1:80,a b:1,a/b:1,user@host:1", {}, {"::1:80", "a b:1", "a/b:1", "user@host:1"}},
      {"[::1]80,[::1]:,[]:80,[zz]:80", {}, {"[::1]80", "[::1]:", "[]:80", "[zz]:80"}},
      {"h:1,h:1,H:1", {{"h", 1}, {"H", 1}}, {"h:1"}},
  };
  for (const auto& c : kCases) {
    engine::SocketEndpointList list = ParseSocketEndpoints(c.text);
    EXPECT_EQ(list.endpoints, c.endpoints) << c.text;
    EXPECT_EQ(list.rejected, c.rejected) << c.text;
  }
}
