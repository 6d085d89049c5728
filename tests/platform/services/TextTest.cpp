/*
 * Checks the conversions between UTF-8 and UTF-16 and the UTF-8 validity test. One table drives
 * both decoding and validity: an input must count as valid exactly when its expected text has no
 * replacement character. The second test covers the way back, including surrogates without a
 * partner.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

using platform::FromUtf8;
using platform::IsValidUtf8;

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// Ill-formed input gives one U+FFFD per maximal subpart.
const DecodeCase kDecodeCases[] = {
    {"ASCII", "Az", u"Az"},
    {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u00E9\u4E2D\U0001F600"},
    {"the highest values", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    {"lead byte FF", "\xFF\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
    {"five-byte form", "\xF8\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"lead byte F5", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
    {"truncated at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
    {"truncated before ASCII", "\xE2\x82" "A", u"\uFFFDA"},
    // The example of the Unicode standard (section 3.9, table 3-8).
    {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
};

TEST(TextTest, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
  for (const DecodeCase& c : kDecodeCases) {
    // In E2 82 41 the first two bytes begin a valid sequence, so together they give one U+FFFD and
    // the A survives. In ED A0 80 the A0 may not follow ED, so each of the three bytes is replaced
    // by itself.
    EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.what;
    // Valid exactly when nothing had to be replaced.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.text.find(u'\uFFFD') == std::u16string::npos) << c.what;
  }
  EXPECT_TRUE(IsValidUtf8(""));
  // This input is valid although its text contains U+FFFD, so it would break the rule used in the
  // loop and is checked apart.
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // U+FFFD itself
}

TEST(TextTest, Utf16RoundTripsAndLoneSurrogatesAreReplaced) {
  const std::u16string text = u"Kestrune \u98CE\u66B4 \U0001F600";
  EXPECT_EQ(FromUtf8(platform::ToUtf8(text)), text);
  // The expected literal is split because the a would otherwise be read as another digit of the
  // hex escape.
  EXPECT_EQ(platform::ToUtf8(std::u16string(1, u'\xD800') + u"a"), "\xEF\xBF\xBD" "a");
}

}  // namespace
