#pragma once

#include <cstdint>

#include "engine/CefTask.h"

namespace engine {

// Where the tasks posted to the engine's UI thread (TID_UI) go. The
// application installs its UI loop here, so that the engine's tasks and its
// own wait in one queue and run in the order they were posted. While none is
// installed the engine's own queue runs them (an engine used alone, as in its
// tests).
class UiTaskRunner {
 public:
  // Any thread. False when the task could not be queued; it is then dropped.
  virtual bool PostTask(CefClosure task) = 0;
  virtual bool PostDelayedTask(CefClosure task, int64_t delay_ms) = 0;

 protected:
  ~UiTaskRunner() = default;
};

// Installs |runner|; null goes back to the engine's own queue. The runner is
// not owned and must outlive its installation. Main thread, before the engine
// starts or after it has stopped.
void SetUiTaskRunner(UiTaskRunner* runner);

}  // namespace engine
