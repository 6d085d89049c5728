#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/MessageLoop.h"
#include "base/WeakCallback.h"

namespace base {

// A named thread of the application. Derives from SupportWeakCallback so
// that work can be bound weakly to it.
class Thread : public virtual SupportWeakCallback {
 public:
  explicit Thread(std::string name) : name_(std::move(name)) {}
  ~Thread() override = default;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// A thread that runs a message loop, with hooks before and after the loop.
class FrameworkThread : public Thread {
 public:
  explicit FrameworkThread(std::string name) : Thread(std::move(name)) {}
  ~FrameworkThread() override;

  // Creates a loop of |kind| on the calling thread, calls Init, runs the
  // loop until it is told to quit, calls Cleanup, destroys the loop and
  // returns. False when the calling thread already runs a loop.
  bool RunOnCurrentThreadWithLoop(MessageLoop::Kind kind);

  // Runs the same sequence on a new thread. Stop posts the quit to that
  // loop and joins the thread.
  bool Start();
  void Stop();

  bool WasQuitProperly() const { return quit_properly_; }
  // The loop while the thread runs, else nullptr.
  MessageLoop* message_loop() const { return loop_.load(); }

 protected:
  // Start hook: runs on the thread before its loop starts.
  virtual void Init() {}
  // Exit hook: runs on the thread after its loop has ended.
  virtual void Cleanup() {}
  // Runs after Cleanup; does nothing unless overridden.
  virtual void OnLoopDestroyed() {}

  void SetThreadWasQuitProperly(bool value) { quit_properly_ = value; }

 private:
  void RunLoop(MessageLoop::Kind kind);

  std::atomic<MessageLoop*> loop_{nullptr};
  std::atomic<bool> quit_properly_{false};
  std::unique_ptr<std::thread> thread_;
};

}  // namespace base
