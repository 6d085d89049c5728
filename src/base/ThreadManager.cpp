/*
 * Maps thread identifiers to message loops so that other threads can post by number. Each thread
 * keeps its own identifier and count in t_record, while the shared map is guarded by the registry
 * lock. The loop is captured at registration, so a thread creates its loop first.
 */
#include "base/ThreadManager.h"

#include <map>
#include <mutex>

#include "base/MessageLoop.h"

namespace base {

namespace {

struct ThreadRecord {
  int id = kThreadNone;
  int count = 0;
};

thread_local ThreadRecord t_record;

struct Registry {
  std::mutex lock;
  std::map<int, MessageLoop*> loops;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // Lives to the end of the process.
  return *registry;
}

// Holds the registry lock while fn runs, so the entry can't be unregistered in the middle of a
// post. fn must therefore not call back into the registry. An entry with a null loop counts as not
// found.
template <typename Fn>
bool WithLoop(int id, Fn&& fn) {
  auto& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.loops.find(id);
  if (it == registry.loops.end() || !it->second) return false;
  fn(*it->second);
  return true;
}

}  // namespace

bool ThreadManager::RegisterThread(int id) {
  if (id < 0) return false;
  if (t_record.id != kThreadNone && t_record.id != id) return false;
  auto& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (t_record.id == id) {
    ++t_record.count;
    // Registering again also refreshes the loop, in case it was created or replaced since.
    registry.loops[id] = MessageLoop::Current();
    return true;
  }
  if (registry.loops.count(id)) return false;
  registry.loops[id] = MessageLoop::Current();
  t_record.id = id;
  t_record.count = 1;
  return true;
}

bool ThreadManager::UnregisterThread() {
  if (t_record.id == kThreadNone) return false;
  // Only the last of the nested calls releases the identifier: after two registrations, the first
  // call leaves count 1 and the entry in place.
  if (--t_record.count > 0) return true;
  auto& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.loops.erase(t_record.id);
  t_record.id = kThreadNone;
  t_record.count = 0;
  return true;
}

int ThreadManager::CurrentThreadId() { return t_record.id; }

int ThreadManager::CurrentRegistrationCount() { return t_record.count; }

bool ThreadManager::PostTask(int id, Closure task) {
  return WithLoop(id, [&](MessageLoop& loop) { loop.PostTask(std::move(task)); });
}

bool ThreadManager::PostDelayedTask(int id, Closure task, std::chrono::milliseconds delay) {
  return WithLoop(id, [&](MessageLoop& loop) { loop.PostDelayedTask(std::move(task), delay); });
}

bool ThreadManager::PostQuit(int id) {
  return WithLoop(id, [](MessageLoop& loop) { loop.PostQuit(); });
}

}  // namespace base
