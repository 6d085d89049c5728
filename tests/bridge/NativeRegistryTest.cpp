/*
 * Checks a bare registry, without any browser, for the two things it holds: native functions found
 * by name and browser, and callbacks waiting under a number. Each function under lookup reports a
 * tag when called, so a lookup is judged by which registration answers and not by comparing
 * closures. Callbacks are numbered upwards from 0 and leave the registry when taken. The last test
 * mixes insertions and lookups from four threads and then checks that the numbering has no gap.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge/NativeRegistry.h"

namespace {

using dor_eved::NativeFunction;
using dor_eved::NativeRegistry;

// A function that reports which registration answered.
NativeFunction Tagged(std::string tag) {
  return [tag](const std::string&, dor_eved::ReportResult report) { report(false, tag); };
}

// Tagged functions report before they return, so the local string is filled by the time it is
// read.
std::string Answer(const std::optional<NativeFunction>& fn) {
  if (!fn)
    return "<none>";
  std::string got;
  (*fn)("{}", [&](bool, const std::string& r) { got = r; });
  return got;
}

TEST(NativeRegistryTest, BrowserFunctionsShadowGlobalOnes) {
  NativeRegistry registry;
  EXPECT_TRUE(registry.AddFunction(u"ShowMessageBox", 7, Tagged("A")));
  EXPECT_TRUE(registry.AddFunction(u"ShowMessageBox", NativeRegistry::kAllBrowsers, Tagged("all")));
  // A second registration under the same name and browser is refused and changes nothing: the
  // table below still expects "A" and "all".
  EXPECT_FALSE(registry.AddFunction(u"ShowMessageBox", 7, Tagged("A2")));
  EXPECT_FALSE(registry.AddFunction(u"ShowMessageBox", NativeRegistry::kAllBrowsers, Tagged("all2")));
  EXPECT_TRUE(registry.AddFunction(u"Only", 7, Tagged("only-A")));

  struct Case {
    std::u16string name;
    int64_t browser;
    std::string expected;
  } const kCases[] = {
      {u"ShowMessageBox", 7, "A"},     // the calling browser's own function wins
      {u"ShowMessageBox", 8, "all"},   // others fall back to the global one
      {u"Only", 7, "only-A"},
      {u"Only", 8, "<none>"},          // registered for browser 7 alone
      {u"showmessagebox", 7, "<none>"},  // names are exact
      {u"Missing", 7, "<none>"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Answer(registry.FindFunction(c.name, c.browser)), c.expected);
}

TEST(NativeRegistryTest, CallbacksAreNumberedAndTakenOnce) {
  NativeRegistry registry;
  std::string got;
  EXPECT_EQ(registry.AddCallback([&](const std::string& r) { got = r; }), 0);
  // A null callback is accepted and uses up a number like any other.
  EXPECT_EQ(registry.AddCallback(nullptr), 1);
  EXPECT_EQ(registry.WaitingCallbacks(), 2u);

  auto first = registry.TakeCallback(0);
  ASSERT_TRUE(first);
  (*first)("[5]");
  EXPECT_EQ(got, "[5]");
  EXPECT_FALSE(registry.TakeCallback(0));  // answered already
  EXPECT_FALSE(registry.TakeCallback(42));  // never asked

  auto empty = registry.TakeCallback(1);  // an empty callback still leaves
  ASSERT_TRUE(empty);
  EXPECT_FALSE(*empty);
  EXPECT_EQ(registry.WaitingCallbacks(), 0u);
}

TEST(NativeRegistryTest, ConcurrentUseKeepsEveryEntry) {
  NativeRegistry registry;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Each thread has a name of its own, "fa" to "fd", so registrations never collide, while
        // all four look up "fa" as thread 0 is still adding to it.
        registry.AddFunction(u"f" + std::u16string(1, char16_t(u'a' + t)), i, Tagged("x"));
        registry.FindFunction(u"fa", i);
        registry.AddCallback([](const std::string&) {});
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(registry.WaitingCallbacks(), 4u * kPerThread);
  // The threads used up 4 * 500 = 2000 numbers, 0 to 1999, so the next one must be exactly 2000.
  EXPECT_EQ(registry.AddCallback(nullptr), 4 * kPerThread);  // no identifier handed out twice
}

}  // namespace
