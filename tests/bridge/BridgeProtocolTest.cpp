/*
 * Pins down the constants and pure helper functions of the bridge protocol, with no browser or
 * loop involved. It compares the script text that defines the page-facing API byte for byte, then
 * checks how 64-bit identifiers are split over two integer arguments and joined again. The last
 * tests cover the UTF-8 size count and the message limit that is measured with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridge/BridgeProtocol.h"

namespace {

using namespace dor_eved::bridge;

TEST(BridgeProtocolTest, ExtensionTextIsByteExact) {
  const std::string_view text = kExtensionText;
  EXPECT_EQ(text.size(), 581u);
  // Newlines separate the lines, so 18 of them make 19 lines, the same number as the table below.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 19);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.substr(text.size() - 2), "\n\t");
  // Rules out an embedded NUL and, where char is signed, any byte outside ASCII.
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0; }));

  // Each line: leading tabs, then the text that defines the page-facing API.
  struct Line {
    int tabs;
    std::string_view text;
  };
  const Line kLines[] = {
      {0, ""},
      {2, "var DedEreZudAzozudid = {};"},
      {2, "(() => {"},
      {3, "DedEreZudAzozudid.call = (functionName, arg1, arg2) => {"},
      {4, "if (typeof arg1 === 'function') {"},
      {5, "native function call(functionName, arg1);"},
      {5, "return call(functionName, arg1);"},
      {4, "} else {"},
      {5, "const jsonString = JSON.stringify(arg1);"},
      {5, "native function call(functionName, jsonString, arg2);"},
      {5, "return call(functionName, jsonString, arg2);"},
      {4, "}"},
      {3, "};"},
      {3, "DedEreZudAzozudid.register = (functionName, callback) => {"},
      {4, "native function register(functionName, callback);"},
      {4, "return register(functionName, callback);"},
      {3, "};"},
      {2, "})();"},
      {1, ""},
  };
  std::string expected;
  // The newline goes before every line but the first. The empty first entry therefore yields the
  // leading newline, and the last entry, a lone tab, yields the closing newline and tab.
  for (size_t i = 0; i < std::size(kLines); ++i) {
    if (i)
      expected += '\n';
    expected += std::string(kLines[i].tabs, '\t');
    expected += kLines[i].text;
  }
  EXPECT_EQ(text, expected);
}

TEST(BridgeProtocolTest, NamesAndTexts) {
  EXPECT_EQ(kExtensionName, "v8/extern");
  EXPECT_EQ(kFunctionDoesNotExist, "{\"message\":\"Function does not exist.\"}");
  EXPECT_EQ(kFunctionDoesNotExist.size(), 38u);
  EXPECT_EQ(kFailedToCallFormat, "Failed to call function %s.");
}

// The low argument carries the lowest 31 bits and the high one the bits above, so neither half of
// a valid identifier turns negative. For (4LL << 32) | 1, low is 1 and high is 4 * 2 = 8. Two
// 31-bit halves reach up to (1LL << 62) - 1, the largest case here.
TEST(BridgeProtocolTest, IdentifiersSurviveTheTwoArguments) {
  struct Case {
    int64_t id;
    IdArgs args;
  } const kCases[] = {
      {-1, {-1, 0}},
      {-7, {-1, 0}},
      {0, {0, 0}},
      {5, {5, 0}},
      {0x7FFFFFFF, {0x7FFFFFFF, 0}},
      {0x80000000LL, {0, 1}},
      // Frame identifiers as WebKit hands them out.
      {(1LL << 32) | 1, {1, 2}},
      {(4LL << 32) | 1, {1, 8}},
      // Call counters past the 32-bit range.
      {0xFFFFFFFFLL, {0x7FFFFFFF, 1}},
      {0x100000000LL, {0, 2}},
      {(1LL << 62) - 1, {0x7FFFFFFF, 0x7FFFFFFF}},
  };
  for (const Case& c : kCases) {
    const IdArgs args = EncodeId(c.id);
    EXPECT_EQ(args.low, c.args.low) << c.id;
    EXPECT_EQ(args.high, c.args.high) << c.id;
    // Negative identifiers all share one encoding, so -7 comes back as -1.
    EXPECT_EQ(DecodeId(args.low, args.high), c.id < 0 ? -1 : c.id) << c.id;
  }
  // A sender that fills only position 3 (the list answers 0 for position 4).
  EXPECT_EQ(DecodeId(12, 0), 12);
  EXPECT_EQ(DecodeId(-1, 0), -1);
}

TEST(BridgeProtocolTest, Utf8SizeCountsWithoutConverting) {
  struct Case {
    std::u16string_view text;
    size_t size;
  } const kCases[] = {
      {u"", 0},
      {u"abc", 3},
      {u"\u00e9", 2},
      {u"\u4e8c", 3},
      {u"\U0001F600", 4},         // a surrogate pair
      {u"\xD800", 3},             // a lone surrogate becomes U+FFFD
      {u"\xDC00\xD800", 6},
      {u"a\U0001F600\u4e8c", 8},
  };
  // A surrogate pair counts 4 bytes, but the two halves in reverse order are two lone surrogates
  // of 3 bytes each, giving 6. The mixed text adds up as 1 + 4 + 3 = 8.
  for (const Case& c : kCases)
    EXPECT_EQ(Utf8Size(c.text), c.size) << c.size;
}

TEST(BridgeProtocolTest, PageCallsFitInSixteenMebibytesOfUtf8) {
  EXPECT_EQ(kMaxMessageBytes, 16u * 1024 * 1024);
  // The function name counts towards the limit: "Echo" takes the 4 bytes left over and fits
  // exactly, while "Echo!" goes one byte over.
  const std::u16string ascii(kMaxMessageBytes - 4, u'x');
  EXPECT_TRUE(FitsInMessage(u"Echo", ascii));
  EXPECT_FALSE(FitsInMessage(u"Echo!", ascii));
  // Counted in UTF-8, not in UTF-16 units.
  const std::u16string wide(kMaxMessageBytes / 3 + 1, u'\u4e8c');
  // The text has 5592406 UTF-16 units, well below the limit, but at 3 bytes each they make
  // 16777218 bytes, 2 more than the 16777216 allowed.
  EXPECT_LT(wide.size(), kMaxMessageBytes);
  EXPECT_FALSE(FitsInMessage(u"", wide));
}

}  // namespace
