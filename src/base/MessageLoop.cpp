/*
 * Runs posted closures on a GLib main loop through a custom GSource. Posting threads queue work in
 * tasks_ or delayed_ under lock_ and wake the context; the source's prepare and check callbacks
 * then ask MillisecondsToNextDue whether something is due, and its dispatch callback runs
 * RunReadyTasks. A posted quit travels through the same queue, so tasks queued before it run
 * first.
 */
#include "base/MessageLoop.h"

#include <glib.h>

#include <climits>

namespace base {

namespace {
thread_local MessageLoop* g_current = nullptr;
}  // namespace

struct MessageLoop::Source {
  // Must stay the first member: GLib allocates sizeof(Source) and hands back a GSource pointer,
  // which the code casts to Source.
  GSource gsource;
  MessageLoop* loop;
};

MessageLoop::MessageLoop(Kind kind) : kind_(kind) {
  if (kind_ == Kind::kUI) {
    context_ = g_main_context_ref(g_main_context_default());
  } else {
    context_ = g_main_context_new();
    owns_context_ = true;
  }
  static GSourceFuncs funcs = {
      reinterpret_cast<gboolean (*)(GSource*, gint*)>(&MessageLoop::SourcePrepare),
      reinterpret_cast<gboolean (*)(GSource*)>(&MessageLoop::SourceCheck),
      reinterpret_cast<gboolean (*)(GSource*, GSourceFunc, gpointer)>(&MessageLoop::SourceDispatch),
      nullptr, nullptr, nullptr};
  auto* gsource = g_source_new(&funcs, sizeof(Source));
  source_ = reinterpret_cast<Source*>(gsource);
  // Set before the attach, because from then on the context may call the callbacks, which read it.
  source_->loop = this;
  g_source_set_name(gsource, "base::MessageLoop");
  g_source_attach(gsource, static_cast<GMainContext*>(context_));
  loop_ = g_main_loop_new(static_cast<GMainContext*>(context_), FALSE);
  // Current reports the loop from construction on, not from Run, so construct it on the thread
  // that will run it.
  g_current = this;
}

MessageLoop::~MessageLoop() {
  auto* gsource = reinterpret_cast<GSource*>(source_);
  // Destroying detaches the source, so a default context that lives on no longer calls into this
  // object; the unref then gives up the creation reference.
  g_source_destroy(gsource);
  g_source_unref(gsource);
  g_main_loop_unref(static_cast<GMainLoop*>(loop_));
  g_main_context_unref(static_cast<GMainContext*>(context_));
  if (g_current == this) g_current = nullptr;
}

MessageLoop* MessageLoop::Current() { return g_current; }

void MessageLoop::Run() {
  auto* context = static_cast<GMainContext*>(context_);
  if (owns_context_) g_main_context_push_thread_default(context);
  running_ = true;
  g_main_loop_run(static_cast<GMainLoop*>(loop_));
  running_ = false;
  if (owns_context_) g_main_context_pop_thread_default(context);
}

void MessageLoop::Quit() { g_main_loop_quit(static_cast<GMainLoop*>(loop_)); }

void MessageLoop::PostTask(Closure task) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    tasks_.push_back(std::move(task));
  }
  // The loop may be sleeping on a timeout worked out before this task came; waking it makes it ask
  // again.
  g_main_context_wakeup(static_cast<GMainContext*>(context_));
}

void MessageLoop::PostDelayedTask(Closure task, std::chrono::milliseconds delay) {
  if (delay.count() <= 0) {
    PostTask(std::move(task));
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    delayed_.push(Delayed{std::chrono::steady_clock::now() + delay, next_sequence_++, std::move(task)});
  }
  g_main_context_wakeup(static_cast<GMainContext*>(context_));
}

void MessageLoop::PostQuit() {
  PostTask([this] { Quit(); });
}

// Gives the poll timeout: 0 when work is ready, -1 (no limit) when nothing waits, else whole
// milliseconds, so 2.3 ms left gives 3. A delay cut to INT_MAX merely wakes the loop early to
// compute again.
int MessageLoop::MillisecondsToNextDue() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!tasks_.empty()) return 0;
  if (delayed_.empty()) return -1;
  auto left = delayed_.top().due - std::chrono::steady_clock::now();
  if (left.count() <= 0) return 0;
  // Round up so that the loop does not wake just before the task is due.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool MessageLoop::HasWork() { return MillisecondsToNextDue() == 0; }

void MessageLoop::RunReadyTasks() {
  // Due delayed tasks join the queue in order of due time, then every task
  // present now runs in posting order. Tasks posted meanwhile wait for the
  // next dispatch, so native events interleave fairly.
  std::deque<Closure> ready;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto now = std::chrono::steady_clock::now();
    while (!delayed_.empty() && delayed_.top().due <= now) {
      // top() is const, hence the mutable task; moving it out leaves due and sequence, the heap's
      // ordering keys, untouched.
      tasks_.push_back(std::move(delayed_.top().task));
      delayed_.pop();
    }
    // Swapping lets tasks run without lock_ held, so they can post more themselves.
    ready.swap(tasks_);
  }
  while (!ready.empty()) {
    Closure task = std::move(ready.front());
    ready.pop_front();
    if (task) task();
    // Without running_, a dispatch from outside Run would look like a quit.
    if (!g_main_loop_is_running(static_cast<GMainLoop*>(loop_)) && running_) {
      // Quit was asked for: the rest goes back to the front of the queue,
      // still in order, and is dropped with the loop unless it runs again.
      std::lock_guard<std::mutex> guard(lock_);
      while (!ready.empty()) {
        // Back to front keeps the order: B, C left over and D newly posted become B, C, D.
        tasks_.push_front(std::move(ready.back()));
        ready.pop_back();
      }
      break;
    }
  }
}

int MessageLoop::SourcePrepare(void* source, int* timeout) {
  auto* loop = static_cast<Source*>(source)->loop;
  *timeout = loop->MillisecondsToNextDue();
  return *timeout == 0;
}

int MessageLoop::SourceCheck(void* source) {
  return static_cast<Source*>(source)->loop->HasWork();
}

int MessageLoop::SourceDispatch(void* source, void*, void*) {
  static_cast<Source*>(source)->loop->RunReadyTasks();
  return G_SOURCE_CONTINUE;
}

}  // namespace base
