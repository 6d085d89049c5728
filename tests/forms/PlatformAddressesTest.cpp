#include <gtest/gtest.h>

#include "forms/PlatformAddresses.h"

TEST(PlatformAddressesTest, AddressesAreConcatenatedAsTheyStand) {
  const dor_eved::HostSettings hosts{u"www.vopa.test", u"pay.vopa.test", u"kestrune.vopa.test"};
  EXPECT_EQ(dor_eved::StartUrl(hosts), u"http://www.vopa.test/game/s/wdAccess/?name=vopa");
  EXPECT_EQ(dor_eved::AccessPageAddress(u"S", u"", u""), u"S&uid=&suid=");
  EXPECT_EQ(dor_eved::AccessPageAddress(u"S", u"a&b #c", u"f"), u"S&uid=a&b #c&suid=f");
}
