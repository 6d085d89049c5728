/*
 * Checks the start page address on the main host, and the access page address that appends uid and
 * suid to a given prefix.
 */
#include <gtest/gtest.h>

#include "forms/PlatformAddresses.h"

TEST(PlatformAddressesTest, StartUrlNamesTheMainHost) {
  const dor_eved::HostSettings hosts{u"www.vopa.test", u"pay.vopa.test", u"kestrune.vopa.test"};
  EXPECT_EQ(dor_eved::StartUrl(hosts), u"http://www.vopa.test/game/s/wdAccess/?name=vopa");
}

// Encoding works on UTF-8 bytes, so "é" becomes %C3%A9. "-", "_", "." and "~" stay as they are,
// and empty values keep their keys.
TEST(PlatformAddressesTest, IdentityValuesArePercentEncodedAsQueryValues) {
  const struct {
    std::u16string uid;
    std::u16string file_name;
    std::u16string address;
  } kCases[] = {
      {u"", u"", u"S&uid=&suid="},
      {u"10086", u"save-1_a.b~c", u"S&uid=10086&suid=save-1_a.b~c"},
      {u"a&b #c", u"f", u"S&uid=a%26b%20%23c&suid=f"},
      {u"x=1+2%", u"?/", u"S&uid=x%3D1%2B2%25&suid=%3F%2F"},
      {u"玩家", u"é", u"S&uid=%E7%8E%A9%E5%AE%B6&suid=%C3%A9"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(dor_eved::AccessPageAddress(u"S", c.uid, c.file_name), c.address);
}
