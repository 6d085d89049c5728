#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// One running client per engine data folder: two engines on one folder would
// spoil each other's cookies and storage. The first start holds an exclusive
// lock on "instance.lock" in the folder and listens on a local socket there
// (or, for a folder too deep for a socket path, in the player's runtime
// folder, $XDG_RUNTIME_DIR);
// a later start that finds the lock held asks the holder, through that socket,
// to bring its windows to the front, and ends. The kernel drops the lock with
// its holder, so a crashed client leaves nothing that blocks the next start.
class InstanceLock {
 public:
  enum class Outcome {
    kAcquired,     // This process is the account's client.
    kRaisedOther,  // The running client was asked to show its windows.
    kHeldSilent,   // Another client holds the lock but did not answer in time.
    kFailed,       // The folder or its lock file cannot be used.
  };

  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock of |folder| (made when missing, private to the player), or
  // asks its holder to raise its windows. The lock is held while the result
  // lives; it is empty unless the outcome is kAcquired. Main thread.
  static std::unique_ptr<InstanceLock> Acquire(const std::u16string& folder, Outcome* outcome);

  // Runs |raise| on the main loop for every later start of the same account;
  // false when the socket cannot be set up (later starts then find no one to
  // ask and give up). Requests are read without blocking the main loop.
  // Main thread.
  bool Listen(std::function<void()> raise);

 private:
  struct Listener;
  struct Request;

  InstanceLock(int lock_fd, std::string socket_path);

  int lock_fd_;
  std::string socket_path_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace platform
