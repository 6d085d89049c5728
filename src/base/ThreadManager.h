#pragma once

#include <chrono>

#include "base/Callback.h"

namespace base {

class MessageLoop;

// Identifiers of the threads the application registers.
enum ThreadId : int {
  kThreadNone = -1,
  kThreadUI = 0,
  kThreadNativeCall = 1,
};

// The process-wide thread registry: maps identifiers to the loops of the
// threads that hold them. All operations are thread-safe.
class ThreadManager {
 public:
  // Registers the calling thread (and its current loop) under |id|. A thread
  // may register the same identifier again, which raises its registration
  // count. Fails when another thread already holds |id| or the calling thread
  // holds a different one.
  static bool RegisterThread(int id);
  // Lowers the calling thread's registration count; at zero the identifier
  // is released and the thread's identifier becomes -1. False when the
  // calling thread is not registered.
  static bool UnregisterThread();
  // The calling thread's identifier, or -1.
  static int CurrentThreadId();
  // How often the calling thread has registered its identifier.
  static int CurrentRegistrationCount();

  // Posts to the loop of the thread holding |id|. When nobody holds it the
  // task is dropped and the result is false.
  static bool PostTask(int id, Closure task);
  static bool PostDelayedTask(int id, Closure task, std::chrono::milliseconds delay);
  // Posts the quit of the loop of the thread holding |id|.
  static bool PostQuit(int id);
};

}  // namespace base
