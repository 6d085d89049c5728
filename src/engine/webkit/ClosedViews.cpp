#include "engine/webkit/ClosedViews.h"

#include <errno.h>
#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {
namespace {

// A descriptor that becomes readable when |pid| ends; -1 when it cannot be
// watched, with |ended| set when that is because the process is gone.
int OpenProcess(int pid, bool* ended) {
  *ended = false;
  if (pid <= 0) return -1;
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  *ended = fd < 0 && errno == ESRCH;
  return fd;
}

}  // namespace

ClosedViews::~ClosedViews() {
  for (Kept& kept : kept_) Clear(kept);
}

void ClosedViews::Keep(GObject* view, int pid) {
  Kept& kept = kept_.emplace_back(Kept{this, GObjectPtr<GObject>::Retain(view)});
  kept.deadline =
      g_timeout_add(static_cast<guint>(delays_.without_process_ms), &ClosedViews::OnDeadline, &kept);
  bool ended = false;
  kept.pidfd = OpenProcess(pid, &ended);
  if (kept.pidfd >= 0) {
    kept.source = g_unix_fd_add(kept.pidfd, G_IO_IN, &ClosedViews::OnProcessEnded, &kept);
  } else if (ended) {
    ReleaseAfter(kept, delays_.after_process_end_ms);
  }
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

gboolean ClosedViews::OnDeadline(gpointer data) {
  auto* kept = static_cast<Kept*>(data);
  kept->deadline = 0;
  kept->owner->Release(kept);
  return G_SOURCE_REMOVE;
}

void ClosedViews::Release(Kept* kept) {
  Clear(*kept);
  kept_.remove_if([kept](const Kept& each) { return &each == kept; });
}

void ClosedViews::Clear(Kept& kept) {
  if (kept.source) g_source_remove(kept.source);
  if (kept.deadline) g_source_remove(kept.deadline);
  if (kept.pidfd >= 0) close(kept.pidfd);
  kept.source = 0;
  kept.deadline = 0;
  kept.pidfd = -1;
  kept.view.reset();
}

}  // namespace engine
