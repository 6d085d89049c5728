/*
 * Checks the order in which a base::MessageLoop runs its tasks and which loop counts as current on
 * a thread. The ordering tests queue lambdas that append numbers to a local vector, run the loop
 * on the test's own thread under RunWithGuard, and compare the vector once the loop has quit. The
 * lambdas capture locals by reference, so those locals have to outlive the run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/LoopGuard.h"
#include "base/MessageLoop.h"

using base::MessageLoop;
using namespace std::chrono_literals;

TEST(MessageLoopTest, RunsTasksInPostingOrderAcrossThreads) {
  MessageLoop loop(MessageLoop::Kind::kDefault);
  std::vector<int> seen;
  loop.PostTask([&] { seen.push_back(1); });
  std::thread other([&] {
    loop.PostTask([&] { seen.push_back(2); });
    loop.PostTask([&] { seen.push_back(3); });
  });
  // Joining first puts 2 and 3 in the queue ahead of the quit; without it they could land behind
  // the quit and be lost.
  other.join();
  loop.PostQuit();
  loop.PostTask([&] { seen.push_back(99); });  // After the quit: never runs.
  testing_support::RunWithGuard(loop);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(MessageLoopTest, DelayedTasksRunByDueTimeThenPostingOrder) {
  MessageLoop loop(MessageLoop::Kind::kDefault);
  std::vector<int> seen;
  auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration waited{};
  // Posted first but due last of the numbered tasks; the two 20ms tasks tie, so posting order puts
  // 1 before 2.
  loop.PostDelayedTask([&] { seen.push_back(3); }, 40ms);
  loop.PostDelayedTask([&] { seen.push_back(1); }, 20ms);
  loop.PostDelayedTask([&] { seen.push_back(2); }, 20ms);
  loop.PostTask([&] { seen.push_back(0); });
  loop.PostDelayedTask([&] {
    waited = std::chrono::steady_clock::now() - start;
    loop.Quit();
  }, 60ms);
  testing_support::RunWithGuard(loop);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_GE(waited, 60ms);  // A delay is a lower bound.
}

TEST(MessageLoopTest, TaskPostedFromTaskRunsOnALaterTurn) {
  MessageLoop loop(MessageLoop::Kind::kDefault);
  std::vector<int> seen;
  loop.PostTask([&] {
    seen.push_back(1);
    // Queued only while task 1 runs, so it lands behind task 2, which is already waiting.
    loop.PostTask([&] {
      seen.push_back(3);
      loop.Quit();
    });
  });
  loop.PostTask([&] { seen.push_back(2); });
  testing_support::RunWithGuard(loop);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(MessageLoopTest, CurrentIsTheLoopOfTheCallingThread) {
  EXPECT_EQ(MessageLoop::Current(), nullptr);
  {
    MessageLoop loop(MessageLoop::Kind::kDefault);
    EXPECT_EQ(MessageLoop::Current(), &loop);
  }
  EXPECT_EQ(MessageLoop::Current(), nullptr);
}
