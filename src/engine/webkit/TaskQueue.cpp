/*
 * Runs posted tasks on the GLib default main context and decides which engine threads exist in
 * this process. The posting functions check the thread identifier against the process role, then
 * hand the task to the installed UiTaskRunner or else to the single TaskQueue. Immediate tasks
 * share one idle source, while each delayed task has a timeout source of its own; one lock guards
 * the records of both.
 */
#include "engine/webkit/TaskQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/UiTaskRunner.h"

namespace engine {
namespace {

std::atomic<ProcessRole> g_role{ProcessRole::kUnknown};
std::atomic<UiTaskRunner*> g_ui_runner{nullptr};
std::mutex g_main_thread_lock;
std::thread::id g_main_thread;
bool g_main_thread_set = false;

bool IsMainThread() {
  std::lock_guard<std::mutex> hold(g_main_thread_lock);
  if (g_main_thread_set) return std::this_thread::get_id() == g_main_thread;
  // Before the engine starts, the process's first thread is its main thread.
  return syscall(SYS_gettid) == getpid();
}

// An unset role counts as the browser side: with kUnknown, TID_UI exists and TID_RENDERER does
// not. Other identifiers exist in no process, so posting to them returns false.
bool ThreadExists(CefThreadId thread) {
  ProcessRole role = g_role.load();
  switch (thread) {
    case TID_UI:
      return role != ProcessRole::kRenderer;
    case TID_RENDERER:
      return role == ProcessRole::kRenderer;
    default:
      return false;
  }
}

// The installed runner for tasks to |thread|, or null for the engine's queue.
UiTaskRunner* RunnerFor(CefThreadId thread) {
  return thread == TID_UI ? g_ui_runner.load() : nullptr;
}

}  // namespace

void SetUiTaskRunner(UiTaskRunner* runner) {
  g_ui_runner = runner;
}

void SetProcessRole(ProcessRole role) {
  g_role = role;
}

ProcessRole CurrentProcessRole() {
  return g_role.load();
}

void SetMainThreadToCurrent() {
  std::lock_guard<std::mutex> hold(g_main_thread_lock);
  g_main_thread = std::this_thread::get_id();
  g_main_thread_set = true;
}

// Owned by its timeout source: GLib calls FreeDelayed when the source goes, whether the task ran
// or Clear removed it.
struct TaskQueue::Delayed {
  TaskQueue* queue;
  guint id = 0;
  CefClosure task;
};

TaskQueue& TaskQueue::Get() {
  // Never destroyed: tasks may be posted from any thread until process exit.
  static TaskQueue* queue = new TaskQueue();
  return *queue;
}

void TaskQueue::Post(CefClosure task) {
  std::lock_guard<std::mutex> hold(lock_);
  tasks_.push_back(std::move(task));
  // Three posts before the loop turns share one source: the first adds it, the others find
  // idle_source_ set.
  if (!idle_source_) idle_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &TaskQueue::RunPending, this, nullptr);
}

void TaskQueue::PostDelayed(CefClosure task, int64_t delay_ms) {
  auto* delayed = new Delayed{this, 0, std::move(task)};
  // Held until the id is recorded: otherwise the main loop could enter RunDelayed first, erase
  // nothing, and leave the id of a finished source in the set.
  std::lock_guard<std::mutex> hold(lock_);
  guint interval = delay_ms > 0 ? static_cast<guint>(delay_ms) : 0;
  delayed->id = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &TaskQueue::RunDelayed, delayed,
                                   &TaskQueue::FreeDelayed);
  delayed_sources_.insert(delayed->id);
}

gboolean TaskQueue::RunPending(gpointer self) {
  auto* queue = static_cast<TaskQueue*>(self);
  std::deque<CefClosure> batch;
  {
    std::lock_guard<std::mutex> hold(queue->lock_);
    batch.swap(queue->tasks_);
    // Reset under the same lock as the swap: a Post that still saw the old id would add no source,
    // and its task would be stranded.
    queue->idle_source_ = 0;
  }
  // Tasks posted while this batch runs wait for the next idle source, so a
  // task that re-posts itself cannot starve the loop.
  for (auto& task : batch)
    if (task) task();
  return G_SOURCE_REMOVE;
}

gboolean TaskQueue::RunDelayed(gpointer data) {
  auto* delayed = static_cast<Delayed*>(data);
  {
    std::lock_guard<std::mutex> hold(delayed->queue->lock_);
    // Forgotten before the task runs, so a task that calls Clear does not remove the source it is
    // running from.
    delayed->queue->delayed_sources_.erase(delayed->id);
  }
  CefClosure task = std::move(delayed->task);
  if (task) task();
  return G_SOURCE_REMOVE;
}

void TaskQueue::FreeDelayed(gpointer data) {
  delete static_cast<Delayed*>(data);
}

void TaskQueue::Clear() {
  std::deque<CefClosure> dropped;
  std::set<guint> sources;
  guint idle = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    dropped.swap(tasks_);
    sources.swap(delayed_sources_);
    idle = std::exchange(idle_source_, 0u);
  }
  // Sources are removed outside the lock because this runs FreeDelayed: a closure whose
  // destruction posts a task would deadlock on the non-recursive mutex.
  if (idle) g_source_remove(idle);
  for (guint id : sources) g_source_remove(id);
  // |dropped| releases the closures (and what they hold) here, outside the lock.
}

}  // namespace engine

using engine::TaskQueue;

bool CefCurrentlyOn(CefThreadId thread) {
  return engine::ThreadExists(thread) && engine::IsMainThread();
}

bool CefPostTask(CefThreadId thread, CefClosure task) {
  if (!engine::ThreadExists(thread)) return false;
  if (engine::UiTaskRunner* runner = engine::RunnerFor(thread)) return runner->PostTask(std::move(task));
  TaskQueue::Get().Post(std::move(task));
  return true;
}

bool CefPostDelayedTask(CefThreadId thread, CefClosure task, int64_t delay_ms) {
  if (!engine::ThreadExists(thread)) return false;
  if (engine::UiTaskRunner* runner = engine::RunnerFor(thread))
    return runner->PostDelayedTask(std::move(task), delay_ms);
  TaskQueue::Get().PostDelayed(std::move(task), delay_ms);
  return true;
}

bool CefPostTask(CefThreadId thread, CefRefPtr<CefTask> task) {
  if (!task) return false;
  return CefPostTask(thread, CefClosure([task] { task->Execute(); }));
}

bool CefPostDelayedTask(CefThreadId thread, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!task) return false;
  return CefPostDelayedTask(thread, CefClosure([task] { task->Execute(); }), delay_ms);
}
