#pragma once

#include <glib.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>

#include "engine/CefTask.h"

namespace engine {

// The engine's own queue behind CefPostTask: tasks run from the GLib default
// main context, in posting order, one idle source at a time. Serves the
// render thread, and the UI thread while no UiTaskRunner is installed.
// Thread-safe.
class TaskQueue {
 public:
  static TaskQueue& Get();

  void Post(CefClosure task);
  void PostDelayed(CefClosure task, int64_t delay_ms);
  // Drops every pending task and removes their GLib sources (engine shut-down).
  void Clear();

 private:
  struct Delayed;
  static gboolean RunPending(gpointer self);
  static gboolean RunDelayed(gpointer delayed);
  static void FreeDelayed(gpointer delayed);

  std::mutex lock_;
  std::deque<CefClosure> tasks_;
  guint idle_source_ = 0;
  std::set<guint> delayed_sources_;
};

// The process's role as the engine sees it; decides which thread identifiers
// exist here.
enum class ProcessRole { kUnknown, kBrowser, kRenderer };
void SetProcessRole(ProcessRole role);
ProcessRole CurrentProcessRole();
// Records the calling thread as the engine's main thread.
void SetMainThreadToCurrent();

}  // namespace engine
