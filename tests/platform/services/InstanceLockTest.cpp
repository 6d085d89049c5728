#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    // The player's runtime folder, private as the session makes it.
    runtime_ = root_ + "/run";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    if (const char* saved = g_getenv("XDG_RUNTIME_DIR")) saved_runtime_ = saved;
    g_setenv("XDG_RUNTIME_DIR", runtime_.c_str(), TRUE);
  }
  void TearDown() override {
    if (saved_runtime_.empty()) {
      g_unsetenv("XDG_RUNTIME_DIR");
    } else {
      g_setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), TRUE);
    }
    std::filesystem::remove_all(root_);
  }

  size_t SocketsInRuntimeFolder() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_)) count += entry.is_socket();
    return count;
  }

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
  std::string runtime_;
  std::string saved_runtime_;
};

// A process of the player's that connects to the running client and sends
// the request's bytes at its own pace.
class SlowPeer {
 public:
  explicit SlowPeer(const std::string& socket_path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SlowPeer() { close(fd_); }
  bool connected() const { return connected_; }
  bool Send(char byte) { return send(fd_, &byte, 1, MSG_NOSIGNAL) == 1; }
  // The client has closed the connection.
  bool Dropped() const {
    pollfd poll_fd{fd_, POLLIN, 0};
    char byte;
    return poll(&poll_fd, 1, 0) == 1 && recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

void RunFor(int ms) {
  bool done = false;
  g_timeout_add(static_cast<guint>(ms), [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

TEST_F(InstanceLockTest, ALaterStartRaisesTheHoldersWindowsAndTheLockGoesWithItsHolder) {
  // The second folder is too deep for a socket path.
  const std::string folders[] = {root_ + "/data/", root_ + "/" + std::string(120, 'd') + "/profiles/alt/"};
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
    // The deep folder's socket lies in the private runtime folder.
    EXPECT_EQ(SocketsInRuntimeFolder(), name.size() > 100 ? 1u : 0u) << name;

    holder.reset();
    EXPECT_EQ(SocketsInRuntimeFolder(), 0u) << name;
    auto next = InstanceLock::Acquire(folder, &outcome);
    EXPECT_EQ(outcome, Outcome::kAcquired) << name;
    EXPECT_TRUE(next && next->Listen([] {})) << name;
  }
}

// A peer that stalls in the middle of its request holds neither the main
// loop nor other starts up, and is dropped once the request's time is up,
// however it paces its bytes.
TEST_F(InstanceLockTest, ASlowPeerHoldsNothingUpAndIsDroppedInTime) {
  const struct {
    const char* what;
    int pace_ms;  // between the request's bytes; 0: one byte, then nothing
  } kCases[] = {{"one byte, then nothing", 0}, {"a byte every 1.5 s", 1500}};
  std::u16string folder = platform::FromUtf8(root_ + "/data/");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Outcome outcome;
    auto holder = InstanceLock::Acquire(folder, &outcome);
    int raised = 0;
    ASSERT_TRUE(holder && holder->Listen([&] { ++raised; }));

    SlowPeer peer(root_ + "/data/instance.socket");
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.Send('r'));
    RunFor(100);
    // The loop turns (a window would repaint) and another start is
    // answered while the slow peer is still connected.
    EXPECT_EQ(StartAgain(folder), Outcome::kRaisedOther);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(peer.Dropped());

    const std::string rest = "aise\n";
    for (size_t sent = 0; !peer.Dropped() && sent < 100; ++sent) {
      RunFor(c.pace_ms ? c.pace_ms : 100);
      if (c.pace_ms && sent < rest.size()) peer.Send(rest[sent]);
    }
    EXPECT_TRUE(peer.Dropped());
    EXPECT_EQ(raised, 1) << "a request that took longer than its time counted";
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
