/*
 * Pins down two text formats: image descriptions, which ParseImageDescription turns into an
 * ImageAttribute, and attribute lists, which ParseAttributeList turns into name and value pairs.
 * An image description quotes its values with single quotes and a list with double quotes, so a
 * description can sit whole inside a list value. Parsing never reports an error here: reading ends
 * at the first broken pair and what was read before it stays. Modify lays further pairs over an
 * existing image, while SetDescription starts again from the defaults.
 */
#include "skin/values/ImageAttribute.h"

#include <gtest/gtest.h>

#include "skin/values/AttributeList.h"

namespace ui {
namespace {

TEST(ImageAttributeTest, PlainFileNameIsTheWholeText) {
  ImageAttribute image = ParseImageDescription(u"../public/bk/bk_shadow.png");
  EXPECT_EQ(image.description, u"../public/bk/bk_shadow.png");
  // With no pairs in the text, file falls back to the full description, so a bare path works as
  // shorthand for file='...'.
  EXPECT_EQ(image.file, u"../public/bk/bk_shadow.png");
  EXPECT_FALSE(image.HasDest());
  EXPECT_FALSE(image.HasSource());
  EXPECT_EQ(image.corner, Rect{});
  EXPECT_EQ(image.fade, 255);
  EXPECT_EQ(image.playcount, -1);
}

TEST(ImageAttributeTest, PairsSetEveryKey) {
  // The unknown key comes last and leaves the values read before it alone.
  ImageAttribute image = ParseImageDescription(
      u"file='a.png' dest='1,2,3,4' source='0,0,10,10' corner='5,6,7,8' fade='128' xtiled='true' "
      u"ytiled='true' playcount='3' destscale='false' unknown='x'");
  EXPECT_EQ(image.file, u"a.png");
  EXPECT_EQ(image.dest, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(image.HasDest());
  EXPECT_EQ(image.source, (Rect{0, 0, 10, 10}));
  EXPECT_TRUE(image.HasSource());
  EXPECT_EQ(image.corner, (Rect{5, 6, 7, 8}));
  EXPECT_EQ(image.fade, 128);
  EXPECT_TRUE(image.xtiled);
  EXPECT_TRUE(image.ytiled);
  EXPECT_EQ(image.playcount, 3);
  // "res" is a second spelling of "file" and writes the same field.
  EXPECT_EQ(ParseImageDescription(u"res='b.png'").file, u"b.png");
}

TEST(ImageAttributeTest, RectanglesAreHeldAtSetTime) {
  // Added to control positions while painting: held like layout lengths.
  ImageAttribute image = ParseImageDescription(
      u"file='a.png' dest='2147483647,-2147483648,1,-1' source='-2147483648,0,2147483647,1' "
      u"corner='2147483647,-2147483648,3,4'");
  // The limit is symmetric: INT_MIN becomes -kMaxCoordinate, not -kMaxCoordinate - 1. Values
  // inside the range, such as 1 and -1, pass through unchanged.
  EXPECT_EQ(image.dest, (Rect{kMaxCoordinate, -kMaxCoordinate, 1, -1}));
  EXPECT_EQ(image.source, (Rect{-kMaxCoordinate, 0, kMaxCoordinate, 1}));
  EXPECT_EQ(image.corner, (Rect{kMaxCoordinate, -kMaxCoordinate, 3, 4}));
  // Modify has to apply the same limit as the first parse, or a later modifier could bring back
  // coordinates that overflow when added to a position.
  image.Modify(u"dest='0,0,2147483647,2147483647'");
  EXPECT_EQ(image.dest, (Rect{0, 0, kMaxCoordinate, kMaxCoordinate}));
}

struct DescriptionCase {
  const char16_t* text;
  const char16_t* file;
  uint8_t fade;
};

TEST(ImageAttributeTest, BrokenSyntaxKeepsPairsReadBefore) {
  // In the fade='300' row, 300 - 256 = 44. Where no file pair was accepted, file still holds the
  // whole text, even if a later pair such as fade='20' was applied.
  const DescriptionCase kCases[] = {
      {u"file='a.png'  fade='10'", u"a.png", 10},           // two spaces: both pairs
      {u"file='a.png',fade='10'", u"a.png", 255},          // comma: only the file
      {u"file=\"a.png\" fade='10'", u"file=\"a.png\" fade='10'", 255},  // double quotes stop at once
      {u"file = 'a.png' fade='10'", u"a.png", 10},         // whitespace around "="
      {u"file='a.png' fade='10", u"a.png", 255},           // unclosed value
      {u"file='' fade='20'", u"file='' fade='20'", 20},    // an empty value is ignored
      {u"fade='300'", u"fade='300'", 44},                  // kept in 8 bits
      {u"file='a.png' ", u"a.png", 255},                   // a trailing space ends the list
  };
  for (const DescriptionCase& c : kCases) {
    ImageAttribute image = ParseImageDescription(c.text);
    // The text length identifies the failing row, standing in for the UTF-16 text itself.
    EXPECT_EQ(image.file, c.file) << std::u16string(c.text).size();
    EXPECT_EQ(image.fade, c.fade) << std::u16string(c.text).size();
  }
}

TEST(ImageAttributeTest, DestWithMinusOneIsIgnored) {
  // A single -1 among the four numbers is enough to make the rectangle count as unset, even though
  // the other three are usable.
  EXPECT_FALSE(ParseImageDescription(u"file='a.png' dest='0,0,10,-1'").HasDest());
  EXPECT_FALSE(ParseImageDescription(u"file='a.png' source='-1,0,10,10'").HasSource());
}

TEST(ImageAttributeTest, SettingAgainResetsAndModifiersApplyOnTop) {
  ImageAttribute image = ParseImageDescription(u"file='a.png' corner='1,1,1,1' fade='9'");
  image.Modify(MakeDestModifier(Rect{1, 2, 30, 40}));
  EXPECT_EQ(image.dest, (Rect{1, 2, 30, 40}));
  // Modify touches just the keys it is given, so the fade of 9 from the first description survives
  // the new dest.
  EXPECT_EQ(image.fade, 9);
  // The modifier is ordinary description text in the single-quoted syntax, which is why Modify can
  // parse it like any other input.
  EXPECT_EQ(MakeDestSourceModifier(Rect{0, 0, 5, 6}), u"destscale='false' dest='0,0,5,6' source='0,0,5,6'");
  image.Modify(MakeDestSourceModifier(Rect{0, 0, 5, 6}));
  EXPECT_EQ(image.source, (Rect{0, 0, 5, 6}));
  image.SetDescription(u"b.png");
  // Comparing with a fresh parse shows that corner, fade, dest and source from the earlier steps
  // do not leak into the new description.
  EXPECT_EQ(image, ParseImageDescription(u"b.png"));
  image.Clear();
  EXPECT_TRUE(image.IsEmpty());
}

struct ListCase {
  const char16_t* text;
  std::vector<AttributePair> expected;
};

TEST(AttributeListTest, PairSyntax) {
  // After a pair exactly one space is consumed as the separator. A second space therefore becomes
  // the first character of the next name, giving " b", and a comma in that place ends the list
  // with the pairs read so far. Empty names and empty values are both kept.
  const ListCase kCases[] = {
      {u"a=\"1\" b=\"2\"", {{u"a", u"1"}, {u"b", u"2"}}},
      {u"a=\"1\"  b=\"2\"", {{u"a", u"1"}, {u" b", u"2"}}},  // two spaces: the name starts with one
      {u"a=\"1\",b=\"2\"", {{u"a", u"1"}}},                  // anything but a space ends the list
      {u"a=\"1\" b='2'", {{u"a", u"1"}}},                    // single quotes break the pair
      {u"a=\"1\" b=\"2", {{u"a", u"1"}}},                    // unclosed value
      {u"a=\"\" c=\"x y\"", {{u"a", u""}, {u"c", u"x y"}}},
      {u"a = \"1\"", {}},                                    // "=" must be followed by a quote
      {u"a=\"1\" ", {{u"a", u"1"}}},
      {u"", {}},
      {u"=\"v\"", {{u"", u"v"}}},
  };
  for (const ListCase& c : kCases) EXPECT_EQ(ParseAttributeList(c.text), c.expected) << std::u16string(c.text).size();
}

TEST(AttributeListTest, AppendedPairsReadBack) {
  std::u16string list;
  // The value contains single quotes and spaces but no double quote, so it can be wrapped as it
  // stands.
  AppendAttributePair(list, u"normalimage", u"file='a.png' corner='1,1,1,1'");
  AppendAttributePair(list, u"width", u"20");
  EXPECT_EQ(list, u" normalimage=\"file='a.png' corner='1,1,1,1'\" width=\"20\"");
  // Each appended pair starts with a space. The first one is cut off here, because a space where a
  // name should begin would become part of that name.
  auto pairs = ParseAttributeList(std::u16string_view(list).substr(1));
  // Stops the test on a wrong count, so that pairs[1] below is not read out of range.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1], (AttributePair{u"width", u"20"}));
}

}  // namespace
}  // namespace ui
