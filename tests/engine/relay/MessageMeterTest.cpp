// The meter that bounds a page's message across its fragments, fed the
// frames' bytes in pieces of every size.
#include <gtest/gtest.h>

#include <string>

#include "engine/relay/MessageMeter.h"
#include "engine/relay/RelayTestSupport.h"

namespace {

using relay_test::RawClient;

// Feeds |stream| in pieces of |piece| bytes; answers the bytes let through.
size_t FeedInPieces(engine::MessageMeter& meter, const std::string& stream, size_t piece) {
  size_t through = 0;
  for (size_t offset = 0; offset < stream.size(); offset += piece) {
    std::string part = stream.substr(offset, piece);
    through += meter.Feed(reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  return through;
}

TEST(MessageMeter, StopsAtTheHeadOfTheFragmentThatTakesAMessagePastTheLimit) {
  const std::string k40(40, 'a'), k200(200, 'b'), k70000(70000, 'c');
  const std::string ping = RawClient::Frame("hi", 0x89);  // a control frame, final
  const struct {
    const char* name;
    std::string stream;
    size_t allowed;  // bytes before the cut; npos: all
  } kCases[] = {
      {"whole messages at the limit", RawClient::Frame(k200) + RawClient::Frame(k200), std::string::npos},
      {"fragments up to the limit", RawClient::Frame(k40, 0x02) + ping + RawClient::Frame(k200, 0x80),
       std::string::npos},
      {"a new message starts from zero",
       RawClient::Frame(k200, 0x02) + RawClient::Frame(k40, 0x80) + RawClient::Frame(k200), std::string::npos},
      {"fragments past the limit",
       RawClient::Frame(k200, 0x02) + ping + RawClient::Frame(k40, 0x00) + RawClient::Frame(k40, 0x80),
       // up to the end of the last fragment's head: two bytes and the mask
       RawClient::Frame(k200, 0x02).size() + ping.size() + RawClient::Frame(k40, 0x00).size() + 6},
      {"one frame past the limit (64-bit length)", RawClient::Frame(k70000), 14},
  };
  for (const auto& c : kCases) {
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}, c.stream.size()}) {
      engine::MessageMeter meter(240);
      size_t through = FeedInPieces(meter, c.stream, piece);
      size_t expected = c.allowed == std::string::npos ? c.stream.size() : c.allowed;
      EXPECT_EQ(through, expected) << c.name << ", pieces of " << piece;
      EXPECT_EQ(meter.over(), c.allowed != std::string::npos) << c.name;
    }
  }
}

}  // namespace
