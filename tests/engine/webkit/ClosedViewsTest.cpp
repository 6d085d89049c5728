// Views of closed browsers are kept until their web process has ended, for
// a fixed time at most.
#include <glib-object.h>
#include <glib.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "engine/webkit/ClosedViews.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stand-in for a view, and whether it is still alive.
class WatchedObject {
 public:
  WatchedObject() : object_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))) {
    g_object_add_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
  }
  // The caller's reference goes; whoever kept one keeps the object alive.
  void Drop() { g_object_unref(object_); }
  GObject* get() const { return object_; }
  bool alive() const { return object_ != nullptr; }
  ~WatchedObject() {
    if (object_) g_object_remove_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
  }

 private:
  GObject* object_;
};

// A process of our own to stand in for a web process.
class ChildProcess {
 public:
  ChildProcess() {
    const char* argv[] = {"sleep", "60", nullptr};
    EXPECT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                              nullptr, &pid_, nullptr));
    g_child_watch_add(pid_, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
  }
  ~ChildProcess() { End(); }
  void End() {
    if (pid_) kill(pid_, SIGKILL);
    pid_ = 0;
  }
  int pid() const { return pid_; }

 private:
  GPid pid_ = 0;
};

// Runs the loop until |done| or |limit|; the time it took.
template <typename Done>
std::chrono::milliseconds RunUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  Clock::time_point start = Clock::now();
  guint ticker = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && Clock::now() - start < limit) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

constexpr engine::ClosedViews::Delays kDelays{200, 600};

// A process that ends while its view is kept frees it after the grace
// period; one that lives on (it serves live views of the same site) holds
// it for the fixed time only.
TEST(ClosedViewsTest, AViewIsReleasedAfterItsProcessHasEndedOrAtTheFixedTime) {
  const struct {
    const char* what;
    int process_ends_after_ms;  // -1: outlives the view
    int released_not_before_ms;
  } kCases[] = {{"process ends", 100, 100 + 150}, {"process lives on", -1, 550}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    engine::ClosedViews closed(kDelays);
    ChildProcess process;
    WatchedObject view;
    closed.Keep(view.get(), process.pid());
    view.Drop();
    if (c.process_ends_after_ms >= 0) {
      RunUntil([] { return false; }, std::chrono::milliseconds(c.process_ends_after_ms));
      EXPECT_TRUE(view.alive());
      process.End();
    }
    Clock::time_point start = Clock::now() - std::chrono::milliseconds(std::max(c.process_ends_after_ms, 0));
    RunUntil([&] { return !view.alive(); });
    EXPECT_FALSE(view.alive());
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              c.released_not_before_ms);
    EXPECT_EQ(closed.size(), 0u);
  }
}

// A process that has ended already needs only the grace period; one that is
// unknown, the longer wait.
TEST(ClosedViewsTest, WithoutALiveProcessTheViewIsReleasedAfterItsDelay) {
  engine::ClosedViews closed(kDelays);
  int ended_pid = 0;
  {
    ChildProcess process;
    ended_pid = process.pid();
  }
  RunUntil([&] { return kill(ended_pid, 0) != 0; });  // ended and reaped
  WatchedObject of_ended_process, of_unknown_process;
  closed.Keep(of_ended_process.get(), ended_pid);
  closed.Keep(of_unknown_process.get(), 0);
  of_ended_process.Drop();
  of_unknown_process.Drop();
  EXPECT_GE(RunUntil([&] { return !of_ended_process.alive(); }).count(), 150);
  EXPECT_FALSE(of_ended_process.alive());
  EXPECT_TRUE(of_unknown_process.alive());
  EXPECT_GE(RunUntil([&] { return !of_unknown_process.alive(); }).count(), 200);
  EXPECT_FALSE(of_unknown_process.alive());
}

TEST(ClosedViewsTest, EveryViewStillKeptIsReleasedWithTheHolder) {
  ChildProcess process;
  WatchedObject waiting_for_process, waiting_for_time;
  {
    engine::ClosedViews closed(kDelays);
    closed.Keep(waiting_for_process.get(), process.pid());
    closed.Keep(waiting_for_time.get(), 0);
    waiting_for_process.Drop();
    waiting_for_time.Drop();
    EXPECT_EQ(closed.size(), 2u);
  }
  EXPECT_FALSE(waiting_for_process.alive());
  EXPECT_FALSE(waiting_for_time.alive());
  // Nothing of the holder is left to fire.
  process.End();
  RunUntil([] { return false; }, std::chrono::milliseconds(800));
}

}  // namespace
