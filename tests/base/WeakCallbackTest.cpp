/*
 * Checks that callbacks bound to an owner stop running once the owner is destroyed, both when
 * called directly and when posted to a MessageLoop. A dead callback still returns, giving a
 * default value of its result type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/LoopGuard.h"
#include "base/WeakCallback.h"

namespace {
class Owner : public base::SupportWeakCallback {
 public:
  int calls = 0;
};
}  // namespace

TEST(WeakCallbackTest, RunsWhileAliveAndAnswersDefaultAfterwards) {
  auto owner = std::make_unique<Owner>();
  // The raw pointer does not keep the owner alive; the lambda relies on the wrapper to skip it
  // after the owner's destruction.
  std::function<bool(int)> answer = owner->ToWeakCallback([o = owner.get()](int v) {
    ++o->calls;
    return v > 0;
  });
  std::function<std::string()> text = owner->ToWeakCallback([] { return std::string("alive"); });
  std::function<void()> plain = owner->ToWeakCallback([o = owner.get()] { ++o->calls; });

  EXPECT_TRUE(answer(1));
  plain();
  EXPECT_EQ(text(), "alive");
  EXPECT_EQ(owner->calls, 2);

  owner.reset();
  // The lambda would return true for 1, so false shows that it was not run.
  EXPECT_FALSE(answer(1));
  EXPECT_EQ(text(), "");
  plain();  // Must not touch the destroyed owner.
}

TEST(WeakCallbackTest, PostedWeakTaskIsSkippedOnceTheOwnerIsGone) {
  base::MessageLoop loop(base::MessageLoop::Kind::kDefault);
  auto owner = std::make_unique<Owner>();
  int ran = 0;
  loop.PostTask(owner->ToWeakCallback([&] { ++ran; }));
  loop.PostTask([&] { owner.reset(); });
  loop.PostTask(base::SupportWeakCallback::BindWeak(
      std::make_shared<base::WeakFlag>(), [&] { ++ran; }));  // Flag dies first.
  loop.PostQuit();
  testing_support::RunWithGuard(loop);
  // The first task runs before the reset and counts; the BindWeak task's flag was a temporary,
  // gone before the loop started.
  EXPECT_EQ(ran, 1);
}
