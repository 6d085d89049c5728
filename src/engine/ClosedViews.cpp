#include "engine/ClosedViews.h"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {
namespace {

// A descriptor that becomes readable when |pid| ends; -1 when the process
// is gone already (or the kernel has no pidfd).
int OpenProcess(int pid) {
  if (pid <= 0) return -1;
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

ClosedViews::~ClosedViews() {
  for (Kept& kept : kept_) Clear(kept);
}

void ClosedViews::Keep(GObject* view, int pid) {
  Kept& kept = kept_.emplace_back(Kept{this, GObjectPtr<GObject>::Retain(view)});
  kept.pidfd = OpenProcess(pid);
  if (kept.pidfd >= 0) {
    kept.source = g_unix_fd_add(kept.pidfd, G_IO_IN, &ClosedViews::OnProcessEnded, &kept);
    return;
  }
  ReleaseAfter(kept, pid > 0 ? delays_.after_process_end_ms : delays_.without_process_ms);
}

gboolean ClosedViews::OnProcessEnded(gint, GIOCondition, gpointer data) {
  auto& kept = *static_cast<Kept*>(data);
  // The descriptor stays open until the release: its source is still
  // attached while this runs.
  kept.owner->ReleaseAfter(kept, kept.owner->delays_.after_process_end_ms);
  return G_SOURCE_REMOVE;
}

void ClosedViews::ReleaseAfter(Kept& kept, int delay_ms) {
  kept.source = g_timeout_add(static_cast<guint>(delay_ms), &ClosedViews::OnRelease, &kept);
}

gboolean ClosedViews::OnRelease(gpointer data) {
  auto* kept = static_cast<Kept*>(data);
  kept->source = 0;
  kept->owner->Release(kept);
  return G_SOURCE_REMOVE;
}

void ClosedViews::Release(Kept* kept) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (&*it != kept) continue;
    Clear(*it);
    kept_.erase(it);
    return;
  }
}

void ClosedViews::Clear(Kept& kept) {
  if (kept.source) g_source_remove(kept.source);
  if (kept.pidfd >= 0) close(kept.pidfd);
  kept.source = 0;
  kept.pidfd = -1;
  kept.view.reset();
}

}  // namespace engine
