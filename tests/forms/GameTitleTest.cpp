#include <gtest/gtest.h>

#include "forms/GameTitle.h"
#include "platform/Text.h"

using dor_eved::GameTitleFromAddress;
using dor_eved::PercentDecodeBytes;

TEST(GameTitleTest, TitleFromTheAddress) {
  struct Case {
    const char16_t* address;
    std::optional<std::u16string> title;
  } cases[] = {
      {u"http://g.test/?m=game|Storm|Kestrune", u"Storm-Kestrune"},
      {u"http://g.test/?m=game|Storm", u"Storm-Storm"},
      {u"http://g.test/?m=game|A|B|C", u"A-B|C"},
      {u"http://g.test/?m=game|%E9%A3%8E%E6%9A%B4|Kestrune", u"风暴-Kestrune"},
      {u"http://g.test/?m=game", std::nullopt},
      {u"http://g.test/?m=game|", u"-"},
  };
  for (const auto& c : cases) EXPECT_EQ(GameTitleFromAddress(c.address), c.title) << platform::ToUtf8(c.address);
}

TEST(GameTitleTest, PercentDecodingReadsLikeTheCLibrary) {
  struct Case {
    const char16_t* part;
    std::string bytes;
  } cases[] = {
      {u"%41%62", "Ab"},
      {u"%4", "\x04"},          // Fewer characters at the end.
      {u"%4G", "\x04"},         // Digits end at the first non-digit; both characters go.
      {u"% 4x", "\x04x"},       // Leading white space is skipped.
      {u"%-1", "\xFF"},         // A sign is accepted; the low 8 bits count.
      {u"%zz", "%zz"},          // No number: the "%" stays.
      {u"%", "%"},
      {u"\u4E2D", "\x2D"},      // Each unit gives its low byte.
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecodeBytes(c.part), c.bytes) << platform::ToUtf8(c.part);
}

TEST(GameTitleTest, AccountInTitle) {
  EXPECT_EQ(dor_eved::TitleWithAccount(u"风暴一区-Kestrune", u""), u"风暴一区-Kestrune");
  EXPECT_EQ(dor_eved::TitleWithAccount(u"风暴一区-Kestrune", u"alt_2"), u"风暴一区-Kestrune (alt_2)");
}

