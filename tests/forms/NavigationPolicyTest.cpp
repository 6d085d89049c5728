/*
 * Checks how an address is sorted into proceed, open-game or cancel, and which schemes count as
 * web addresses. Each row is classified on its own against one fixed set of hosts, so the rows
 * share no state and may be reordered freely. Together they pin which test wins when two could
 * match.
 */
#include <gtest/gtest.h>

#include "forms/NavigationPolicy.h"
#include "platform/Text.h"

using dor_eved::ClassifyNavigation;
using dor_eved::HostSettings;
using dor_eved::NavigationDecision;

namespace {
const HostSettings kHosts{u"www.vopa.test", u"pay.vopa.test", u"kestrune.vopa.test"};
}

// An address that matches no rule proceeds, as about:blank does. The upper-case host proceeds for
// that same reason, while its lower-case form is cancelled outside "/wd/".
TEST(NavigationPolicyTest, ClassifiesAddressesByTheFirstMatchingTest) {
  using D = NavigationDecision;
  struct Case {
    const char16_t* address;
    D expected;
  } cases[] = {
      {u"http://www.vopa.test/game/s/wdAccess/?name=vopa&uid=1", D::kProceed},
      {u"http://www.vopa.test/play/?sid=3&m=game|S1|Kestrune", D::kOpenGame},
      {u"http://pay.vopa.test/?m=game", D::kOpenGame},                   // Game test wins over payment.
      {u"http://x.test/?mode=game", D::kProceed},                        // Not "m=game".
      {u"http://x.test/?form=game", D::kOpenGame},                       // Anywhere, even inside a key.
      {u"http://x.test/page#m=game", D::kOpenGame},                      // Or in the fragment.
      {u"http://www.vopa.test/mg/s/new_server/", D::kCancel},
      {u"http://www.vopa.test/kefu/ask", D::kCancel},
      {u"http://www.vopa.test/kefu", D::kProceed},                       // Needs the trailing "/".
      {u"https://pay.vopa.test/order", D::kCancel},
      {u"http://kestrune.vopa.test/wd/guide.html", D::kProceed},
      {u"http://kestrune.vopa.test/forum/", D::kCancel},
      {u"http://KESTRUNE.vopa.test/forum/", D::kProceed},                // Case matters.
      {u"http://other.test/?to=kestrune.vopa.test/wd/", D::kProceed},    // Substring, not parsed.
      {u"about:blank", D::kProceed},
  };
  // Rows carry no name, so a failure prints the address; EXPECT lets the remaining rows run.
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyNavigation(c.address, kHosts), c.expected) << platform::ToUtf8(c.address);
}

// The scheme is compared without regard to case, and its bare name is not enough.
TEST(NavigationPolicyTest, OnlyHttpAndHttpsGoToTheSystemBrowser) {
  EXPECT_TRUE(dor_eved::IsWebAddress(u"http://a.test/"));
  EXPECT_TRUE(dor_eved::IsWebAddress(u"HTTPS://a.test/"));
  EXPECT_FALSE(dor_eved::IsWebAddress(u"file:///etc/passwd"));
  EXPECT_FALSE(dor_eved::IsWebAddress(u"javascript:alert(1)"));
  EXPECT_FALSE(dor_eved::IsWebAddress(u"http"));
}
