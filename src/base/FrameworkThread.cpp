/*
 * Runs a message loop between the Init and Cleanup hooks, either on the calling thread or on a new
 * one that Start creates and Stop joins. Both ways publish the loop in loop_ while it runs, which
 * is how Stop reaches it from outside.
 */
#include "base/FrameworkThread.h"

#include <condition_variable>
#include <mutex>

namespace base {

FrameworkThread::~FrameworkThread() { Stop(); }

bool FrameworkThread::RunOnCurrentThreadWithLoop(MessageLoop::Kind kind) {
  // A thread that already has a current loop is refused.
  if (MessageLoop::Current()) return false;
  RunLoop(kind);
  return true;
}

void FrameworkThread::RunLoop(MessageLoop::Kind kind) {
  MessageLoop loop(kind);
  loop_ = &loop;
  Init();
  loop.Run();
  Cleanup();
  loop_ = nullptr;
  OnLoopDestroyed();
}

bool FrameworkThread::Start() {
  // Stays refused until Stop has joined and reset the thread.
  if (thread_) return false;
  std::mutex lock;
  std::condition_variable started;
  bool ready = false;
  thread_ = std::make_unique<std::thread>([&, this] {
    MessageLoop loop(MessageLoop::Kind::kDefault);
    loop_ = &loop;
    // Init runs before the starter goes on, so that the thread's
    // registration is visible to whoever posts right after Start.
    Init();
    {
      std::lock_guard<std::mutex> guard(lock);
      ready = true;
    }
    started.notify_one();
    loop.Run();
    Cleanup();
    loop_ = nullptr;
    OnLoopDestroyed();
  });
  std::unique_lock<std::mutex> guard(lock);
  started.wait(guard, [&] { return ready; });
  return true;
}

void FrameworkThread::Stop() {
  if (!thread_) return;
  if (auto* loop = loop_.load()) loop->PostQuit();
  thread_->join();
  thread_.reset();
}

}  // namespace base
