/*
 * Exercises the mapping from numeric thread ids to running threads, and the thread class that
 * hosts a loop and registers itself there. A thread claims an id, other code posts to that id, and
 * posting fails once the id is released. The two FrameworkThread subclasses register in Init and
 * unregister in Cleanup, so their ids can be posted to between those hooks. Registrations belong
 * to the thread rather than to a test, so tests on the main thread give theirs back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/FrameworkThread.h"
#include "base/LoopGuard.h"
#include "base/ThreadManager.h"

using base::ThreadManager;
using namespace std::chrono_literals;

TEST(ThreadManagerTest, RegistrationCountsAndRelease) {
  base::MessageLoop loop(base::MessageLoop::Kind::kDefault);
  EXPECT_EQ(ThreadManager::CurrentThreadId(), -1);
  ASSERT_TRUE(ThreadManager::RegisterThread(7));
  // Repeating the thread's own id nests: the count becomes 2, and the id stays held until
  // UnregisterThread has been called twice.
  EXPECT_TRUE(ThreadManager::RegisterThread(7));
  EXPECT_FALSE(ThreadManager::RegisterThread(8));  // Holds 7 already.
  EXPECT_EQ(ThreadManager::CurrentRegistrationCount(), 2);

  bool other_registered = true;
  // Id 7 is still held by the test's thread, so a second thread is refused. The flag starts as
  // true so that the false must come from the call, and the join makes it readable here.
  std::thread([&] { other_registered = ThreadManager::RegisterThread(7); }).join();
  EXPECT_FALSE(other_registered);

  EXPECT_TRUE(ThreadManager::UnregisterThread());
  EXPECT_EQ(ThreadManager::CurrentThreadId(), 7);
  EXPECT_TRUE(ThreadManager::UnregisterThread());
  EXPECT_EQ(ThreadManager::CurrentThreadId(), -1);
  EXPECT_FALSE(ThreadManager::UnregisterThread());
  EXPECT_FALSE(ThreadManager::PostTask(7, [] {}));
}

TEST(ThreadManagerTest, PostWithoutRegisteredThreadFailsAndDropsTask) {
  bool ran = false;
  EXPECT_FALSE(ThreadManager::PostTask(42, [&] { ran = true; }));
  EXPECT_FALSE(ThreadManager::PostDelayedTask(42, [&] { ran = true; }, 1ms));
  EXPECT_FALSE(ran);
}

namespace {
class Worker : public base::FrameworkThread {
 public:
  Worker() : FrameworkThread("Worker") {}
  // Written on the worker's thread and read from the test's, hence atomic. The initial -2 differs
  // from the -1 of an unregistered thread, so an Init that never ran can be told from a failed
  // registration.
  std::atomic<int> registered_id{-2};

 protected:
  void Init() override {
    ThreadManager::RegisterThread(base::kThreadNativeCall);
    registered_id = ThreadManager::CurrentThreadId();
  }
  void Cleanup() override {
    SetThreadWasQuitProperly(true);
    ThreadManager::UnregisterThread();
  }
};
}  // namespace

TEST(ThreadManagerTest, TasksReachAnotherThreadAndComeBack) {
  base::MessageLoop ui(base::MessageLoop::Kind::kDefault);
  ASSERT_TRUE(ThreadManager::RegisterThread(base::kThreadUI));
  Worker worker;
  ASSERT_TRUE(worker.Start());
  // Nothing waits in between, so this expects Init to have finished by the time Start returns.
  EXPECT_EQ(worker.registered_id, base::kThreadNativeCall);

  std::thread::id ran_on;
  ASSERT_TRUE(ThreadManager::PostTask(base::kThreadNativeCall, [&] {
    // Stored before the quit is posted back to the UI loop, so the value is in place when that
    // quit ends the run.
    ran_on = std::this_thread::get_id();
    ThreadManager::PostTask(base::kThreadUI, [&] { ui.Quit(); });
  }));
  testing_support::RunWithGuard(ui);
  // Has to precede the last checks: Cleanup sets the proper-quit flag and releases the worker's
  // id, which makes the later post fail.
  worker.Stop();
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(worker.WasQuitProperly());
  EXPECT_FALSE(ThreadManager::PostTask(base::kThreadNativeCall, [] {}));
  // HookedThread registers the same id on this thread in a later test, so a leftover registration
  // would carry over into it.
  ThreadManager::UnregisterThread();
}

namespace {
class HookedThread : public base::FrameworkThread {
 public:
  HookedThread() : FrameworkThread("Hooked") {}
  std::vector<std::string> log;

 protected:
  void Init() override {
    log.push_back("init");
    ThreadManager::RegisterThread(base::kThreadUI);
    // Needs the registration above to be accepted, then waits in the queue until the loop starts,
    // so "task" is logged after Init returns.
    ThreadManager::PostTask(base::kThreadUI, [this] {
      log.push_back("task");
      ThreadManager::PostQuit(base::kThreadUI);
    });
  }
  void Cleanup() override {
    log.push_back("cleanup");
    ThreadManager::UnregisterThread();
  }
};
}  // namespace

TEST(FrameworkThreadTest, RunOnCurrentThreadCallsHooksAroundTheLoop) {
  HookedThread thread;
  ASSERT_TRUE(thread.RunOnCurrentThreadWithLoop(base::MessageLoop::Kind::kDefault));
  EXPECT_EQ(thread.log, (std::vector<std::string>{"init", "task", "cleanup"}));
  EXPECT_EQ(base::MessageLoop::Current(), nullptr);
}
