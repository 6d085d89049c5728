#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "base/Callback.h"

namespace base {

// A thread's loop over a GLib main context. Tasks posted from any thread run
// on the loop's thread in posting order; delayed tasks run once their delay
// has passed, in order of due time and then of posting. The UI loop of the
// application runs on the default main context, so the toolkit's native
// events and our tasks are dispatched by one loop.
class MessageLoop {
 public:
  enum class Kind { kUI, kDefault };

  explicit MessageLoop(Kind kind);
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The loop that runs on the calling thread, or nullptr.
  static MessageLoop* Current();

  // Runs until Quit (or a posted quit) is reached. Runs on the loop's thread.
  void Run();
  // Ends Run after the task now running. Loop thread only.
  void Quit();

  // Thread-safe. Tasks posted after the loop has been destroyed are dropped
  // by the registry before they get here.
  void PostTask(Closure task);
  void PostDelayedTask(Closure task, std::chrono::milliseconds delay);
  // Posts a task that ends the loop when it is reached, after every task
  // posted before it (the quit message of the loop).
  void PostQuit();

  bool IsRunning() const { return running_; }
  Kind kind() const { return kind_; }

 private:
  struct Source;
  struct Delayed {
    std::chrono::steady_clock::time_point due;
    uint64_t sequence;
    mutable Closure task;
    bool operator>(const Delayed& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  static int SourcePrepare(void* source, int* timeout);
  static int SourceCheck(void* source);
  static int SourceDispatch(void* source, void* callback, void* data);
  int MillisecondsToNextDue();
  bool HasWork();
  void RunReadyTasks();

  Kind kind_;
  void* context_ = nullptr;  // GMainContext*
  void* loop_ = nullptr;     // GMainLoop*
  Source* source_ = nullptr;
  bool running_ = false;
  bool owns_context_ = false;

  std::mutex lock_;
  std::deque<Closure> tasks_;
  std::priority_queue<Delayed, std::vector<Delayed>, std::greater<Delayed>> delayed_;
  uint64_t next_sequence_ = 0;
};

}  // namespace base
