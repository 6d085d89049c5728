/*
 * Fixes how skin values are read from text: booleans, numbers, lists, lengths, colours, words and
 * progress ranges. The number readers are lenient, taking the longest valid prefix and giving 0
 * when there is none, while the word readers want an exact, case-sensitive match. Readers
 * returning an optional use nullopt for text they reject, which lets a caller tell "not readable"
 * from a real value. The last test covers the arithmetic that turns a progress range into a fill
 * rectangle.
 */
#include "skin/values/ValueReader.h"

#include <gtest/gtest.h>

#include <climits>

namespace ui {
namespace {

TEST(ValueReaderTest, BoolIsTrueOnlyForExactLowerCaseWord) {
  EXPECT_TRUE(ReadBool(u"true"));
  for (const char16_t* text : {u"True", u"TRUE", u"yes", u"1", u"true ", u" true", u""}) {
    EXPECT_FALSE(ReadBool(text)) << "text index";
  }
  // Unlike ReadBool, this reader keeps an explicit "false" apart from text that is neither word.
  EXPECT_EQ(ReadTriStateBool(u"true"), true);
  EXPECT_EQ(ReadTriStateBool(u"false"), false);
  EXPECT_EQ(ReadTriStateBool(u"False"), std::nullopt);
}

struct IntCase {
  const char16_t* text;
  int expected;
};

TEST(ValueReaderTest, IntegersStopAtFirstStrayCharacter) {
  // Leading whitespace is skipped, but a sign must touch its digits, so "- 3" gives 0. Numbers out
  // of range stop at INT_MAX or INT_MIN instead of wrapping.
  const IntCase kCases[] = {
      {u"42abc", 42},       {u"abc", 0},           {u"-7", -7},          {u"+5", 5},
      {u"  \t12px", 12},    {u"", 0},              {u"-", 0},            {u"- 3", 0},
      {u"2147483647", INT_MAX}, {u"99999999999", INT_MAX}, {u"-99999999999", INT_MIN},
  };
  for (const IntCase& c : kCases) EXPECT_EQ(ReadInt(c.text), c.expected) << std::u16string(c.text).size();
}

TEST(ValueReaderTest, UnsignedWrapsLikeTheCLibrary) {
  EXPECT_EQ(ReadUnsigned(u"300"), 300u);
  // The minus sign wraps to the largest value, and an overflowing number is capped at that same
  // value, so the two inputs cannot be told apart afterwards.
  EXPECT_EQ(ReadUnsigned(u"-1"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadUnsigned(u"99999999999"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadUnsigned(u"x"), 0u);
}

struct RectCase {
  const char16_t* text;
  Rect expected;
};

TEST(ValueReaderTest, IntegerListsSkipExactlyOneSeparator) {
  // After each number one character is skipped, whatever it is. Tracing "10px,20": 10 is read and
  // "p" skipped, "x" yields 0 and is skipped, "," yields 0 and is skipped, then 20 is read. In "1,
  // 2" the comma is the separator and the space is leading whitespace of the next number.
  const RectCase kCases[] = {
      {u"1,2,3,4", {1, 2, 3, 4}},
      {u"1, 2, 3, 4", {1, 2, 3, 4}},
      {u"1 2 3 4", {1, 2, 3, 4}},
      {u"1,,2,3", {1, 0, 2, 3}},       // an empty field reads as 0
      {u"1;2x3|4", {1, 2, 3, 4}},      // any separator character
      {u"1,,,2", {1, 0, 0, 2}},
      {u"1,2", {1, 2, 0, 0}},          // missing numbers read as 0
      {u"", {0, 0, 0, 0}},
      {u"-1,-1,-1,-1", {-1, -1, -1, -1}},
      {u"10px,20", {10, 0, 0, 20}},    // "p" separates, "x" and "," are empty fields
  };
  for (const RectCase& c : kCases) EXPECT_EQ(ReadRect(c.text), c.expected) << std::u16string(c.text).size();
  EXPECT_EQ(ReadPoint(u"10,20"), (Point{10, 20}));
  EXPECT_EQ(ReadPoint(u"10;20"), (Point{10, 20}));
  EXPECT_EQ(ReadSize(u"400,300"), (Size{400, 300}));
}

TEST(ValueReaderTest, LengthsAcceptWordsAndRejectOtherNegatives) {
  EXPECT_EQ(ReadLength(u"stretch"), kLengthStretch);
  EXPECT_EQ(ReadLength(u"auto"), kLengthAuto);
  EXPECT_EQ(ReadLength(u"-2"), kLengthAuto);
  EXPECT_EQ(ReadLength(u"-1"), kLengthStretch);
  // The two named lengths are stored as -1 and -2, so those numbers are accepted as synonyms;
  // other negatives are refused rather than read as sizes.
  EXPECT_EQ(ReadLength(u"-3"), std::nullopt);
  EXPECT_EQ(ReadLength(u"120"), 120);
  EXPECT_EQ(ReadLength(u"Auto"), 0);  // not a word: read as an integer
}

struct ColorCase {
  const char16_t* text;
  Color expected;
};

TEST(ValueReaderTest, ColorLiteralsSkipFirstCharacterAndReadHex) {
  // The first character is dropped unread, so "x" serves as well as "#". Six digits leave the
  // alpha byte at 0, as in 0x00336699. Nine digits overflow and give 0xFFFFFFFF, and reading stops
  // at the first character that is not hexadecimal, so "#12zz" is 0x12.
  const ColorCase kCases[] = {
      {u"#ff336699", 0xFF336699},  {u"#FF336699", 0xFF336699}, {u"#336699", 0x00336699},
      {u"#80FF0000", 0x80FF0000},  {u"#123456789", 0xFFFFFFFF}, {u"#0xFF000000", 0xFF000000},
      {u"# ff00ff00", 0xFF00FF00}, {u"xFF202020", 0xFF202020},  {u"#", 0},
      {u"", 0},                    {u"#zz", 0},                 {u"#12zz", 0x12},
  };
  for (const ColorCase& c : kCases) EXPECT_EQ(ReadColorLiteral(c.text), c.expected) << std::u16string(c.text).size();
}

TEST(ValueReaderTest, EnumeratedWordsMatchExactly) {
  EXPECT_EQ(ReadHorAlign(u"center"), HorAlign::kCenter);
  EXPECT_EQ(ReadHorAlign(u"Center"), std::nullopt);
  EXPECT_EQ(ReadVerAlign(u"bottom"), VerAlign::kBottom);
  EXPECT_EQ(ReadControlState(u"disabled"), ControlState::kDisabled);
  EXPECT_EQ(ReadControlState(u"pressed"), std::nullopt);
  EXPECT_EQ(ReadCursorType(u"ibeam"), CursorType::kIBeam);
  EXPECT_EQ(ReadCursorType(u"hand "), std::nullopt);
}

TEST(ValueReaderTest, FractionsAndWords) {
  EXPECT_DOUBLE_EQ(ReadFraction(u"0.6"), 0.6);
  EXPECT_DOUBLE_EQ(ReadFraction(u" -1.25x"), -1.25);
  EXPECT_DOUBLE_EQ(ReadFraction(u"abc"), 0.0);
  // A run of spaces counts as one break here, in contrast to the integer lists, where an extra
  // separator makes an empty field.
  auto words = SplitWords(u"  a   bb c ");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], u"a");
  EXPECT_EQ(words[1], u"bb");
  EXPECT_EQ(words[2], u"c");
  EXPECT_TRUE(SplitWords(u"   ").empty());
}

TEST(ValueReaderTest, ProgressRangeRaisesMaximumAndClampsValue) {
  // The maximum must exceed the minimum, so 50..50 becomes 50..51 and the value 70 is then clamped
  // to 51.
  EXPECT_EQ(NormalizeProgressRange(50, 50, 70), (ProgressRange{50, 51, 51}));
  EXPECT_EQ(NormalizeProgressRange(60, 10, 0), (ProgressRange{60, 61, 60}));
  EXPECT_EQ(NormalizeProgressRange(0, 100, 150), (ProgressRange{0, 100, 100}));
  // With the minimum at INT_MAX, adding one would overflow, so the minimum is lowered to INT_MAX -
  // 1 instead.
  EXPECT_EQ(NormalizeProgressRange(INT_MAX, INT_MAX, 0), (ProgressRange{INT_MAX - 1, INT_MAX, INT_MAX - 1}));
  // Horizontal fill grows from the left: 200 * 25 / 100 = 50. The vertical bar below fills from
  // the bottom, so the same 50 pixels run from 150 to 200.
  EXPECT_EQ(ProgressFillRect(200, 10, true, {0, 100, 25}), (Rect{0, 0, 50, 10}));
  EXPECT_EQ(ProgressFillRect(10, 200, false, {0, 100, 25}), (Rect{0, 150, 10, 200}));
  // Normalizing first turns 50..50 into 50..51, which keeps the span from being zero. The value
  // sits at the minimum, so the fill has no width.
  EXPECT_EQ(ProgressFillRect(101, 10, true, NormalizeProgressRange(50, 50, 50)), (Rect{0, 0, 0, 10}));
}

}  // namespace
}  // namespace ui
