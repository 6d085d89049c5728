/*
 * Checks that one holder at a time owns a data folder and that a later start makes the holder run
 * its Listen callback instead of getting the lock. The holder answers on the default GLib context,
 * so a second start in the same process needs a thread of its own while the test thread runs that
 * context. The other tests cover a holder killed without cleanup and a folder that cannot be
 * created.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/InstanceLock.h"
#include "platform/Text.h"

namespace {

using platform::InstanceLock;
using Outcome = InstanceLock::Outcome;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A later start of the account, on a thread of its own while this one runs
  // the main loop that the holder answers on.
  Outcome StartAgain(const std::u16string& folder) {
    std::atomic<bool> done{false};
    Outcome outcome = Outcome::kFailed;
    // Acquire waits for the holder's answer, which this thread gives by running the main loop;
    // calling it here directly would leave nobody to answer.
    std::thread start([&] {
      auto lock = InstanceLock::Acquire(folder, &outcome);
      done = true;
      // The iteration below may block with no event left to come. Waking the context after done is
      // set lets the loop see the flag and end.
      g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    // The join also makes sure the thread no longer uses the locals it captured by reference.
    start.join();
    return outcome;
  }

  std::string root_;
};

TEST_F(InstanceLockTest, ALaterStartRaisesTheHoldersWindowsAndTheLockGoesWithItsHolder) {
  // The second folder is too deep for a socket path.
  const std::string folders[] = {root_ + "/data/", root_ + "/" + std::string(120, 'd') + "/profiles/alt/"};
  // A Linux socket address holds a path of 108 bytes, so the component of 120 characters alone
  // exceeds it.
  for (const auto& name : folders) {
    std::u16string folder = platform::FromUtf8(name);
    Outcome outcome;
    auto holder = InstanceLock::Acquire(folder, &outcome);
    ASSERT_EQ(outcome, Outcome::kAcquired) << name;
    ASSERT_TRUE(holder);
    int raised = 0;
    ASSERT_TRUE(holder->Listen([&] { ++raised; }));

    EXPECT_EQ(StartAgain(folder), Outcome::kRaisedOther) << name;
    EXPECT_EQ(StartAgain(folder), Outcome::kRaisedOther) << name;
    EXPECT_EQ(raised, 2) << name;

    // Destroying the holder is what releases the folder, so this has to come before the next
    // Acquire.
    holder.reset();
    auto next = InstanceLock::Acquire(folder, &outcome);
    EXPECT_EQ(outcome, Outcome::kAcquired) << name;
    EXPECT_TRUE(next && next->Listen([] {})) << name;
  }
}

TEST_F(InstanceLockTest, AKilledHolderLeavesNothingThatBlocksTheNextStart) {
  std::u16string folder = platform::FromUtf8(root_ + "/data/");
  // The child reports through this pipe once it is listening, so the kill cannot come before there
  // is a lock and a socket to leave behind.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Outcome outcome;
    auto holder = InstanceLock::Acquire(folder, &outcome);
    bool listening = holder && holder->Listen([] {});
    char answer = listening ? '1' : '0';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    // Keeps the lock held until the signal comes. Both exits use _exit, so the child does not run
    // on into the test framework it shares with the parent.
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, '1');
  // SIGKILL cannot be handled, so no destructor runs in the child. Waiting for it ensures that the
  // process is gone before the folder is tried again.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  // Its socket file is still there; the next holder takes its place.
  Outcome outcome;
  auto next = InstanceLock::Acquire(folder, &outcome);
  EXPECT_EQ(outcome, Outcome::kAcquired);
  ASSERT_TRUE(next);
  int raised = 0;
  ASSERT_TRUE(next->Listen([&] { ++raised; }));
  EXPECT_EQ(StartAgain(folder), Outcome::kRaisedOther);
  EXPECT_EQ(raised, 1);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(InstanceLockTest, AFolderThatCannotBeMadeFails) {
  std::string file = root_ + "/file";
  // A regular file where a parent folder is needed makes creating data/ fail whatever the user's
  // rights, root included.
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "", 0, nullptr));
  Outcome outcome;
  EXPECT_FALSE(InstanceLock::Acquire(platform::FromUtf8(file + "/data/"), &outcome));
  EXPECT_EQ(outcome, Outcome::kFailed);
}

}  // namespace
