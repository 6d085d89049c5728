/*
 * Wraps a body in a GIO filter stream that counts the bytes handed to the reader and holds back
 * the next read while too many are unconfirmed. A read becomes a task that goes to the body at
 * once or is parked; its completion adds to the count and may ask for a confirmation, and a
 * confirmation can release the parked task. The counters have no lock, so reads and confirmations
 * must come on one thread.
 */
#include "engine/flash/PacedStream.h"

#include <algorithm>
#include <utility>

#include "engine/flash/SameThreadClose.h"

namespace engine {
namespace {

struct Pacing {
  PageReach reach;
  guint64 delivered = 0;   // bytes given to the reader
  guint64 asked = 0;       // |delivered| at the last ask
  guint64 reached = 0;     // bytes the page confirmed
  // One slot is enough, because GInputStream allows one pending operation at a time.
  GTask* parked = nullptr; // a read waiting for the window to open
};

struct KestrunePacedStream {
  GFilterInputStream parent;
  Pacing* pacing;
};

struct KestrunePacedStreamClass {
  GFilterInputStreamClass parent;
};

G_DEFINE_TYPE(KestrunePacedStream, kestrune_paced_stream, G_TYPE_FILTER_INPUT_STREAM)

struct Read {
  void* buffer;
  gsize count;
};

Pacing& PacingOf(gpointer stream) {
  return *reinterpret_cast<KestrunePacedStream*>(stream)->pacing;
}

void OnRead(GObject* base, GAsyncResult* result, gpointer data);

// The task's single reference travels with the read and is dropped in OnRead.
void Forward(GTask* task) {
  auto* read = static_cast<Read*>(g_task_get_task_data(task));
  GInputStream* base = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(g_task_get_source_object(task)));
  g_input_stream_read_async(base, read->buffer, read->count, g_task_get_priority(task), g_task_get_cancellable(task),
                            &OnRead, task);
}

void OnReached(GObject* stream, guint64 mark) {
  Pacing& pacing = PacingOf(stream);
  // Confirmations may come out of order; the maximum keeps an older mark from closing the window
  // again.
  pacing.reached = std::max(pacing.reached, mark);
  // With 4 MiB delivered and none confirmed a read parks; a mark of 1 MiB leaves 3 MiB open and
  // releases it. The slot is emptied before the read starts.
  if (pacing.parked && pacing.delivered - pacing.reached < kPacedWindow) Forward(std::exchange(pacing.parked, nullptr));
}

void Delivered(GObject* stream, gsize bytes) {
  Pacing& pacing = PacingOf(stream);
  pacing.delivered += bytes;
  // Less than one step is ever left unasked, so once the latest mark is confirmed the window is
  // open and a parked read cannot wait on bytes nobody asked about.
  if (pacing.delivered - pacing.asked < kPacedStep) return;
  pacing.asked = pacing.delivered;
  guint64 mark = pacing.delivered;
  // Keeps the stream and its counters alive until the confirmation has run.
  g_object_ref(stream);
  pacing.reach([stream, mark] {
    OnReached(stream, mark);
    g_object_unref(stream);
  });
}

void OnRead(GObject* base, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  GError* error = nullptr;
  gssize read = g_input_stream_read_finish(G_INPUT_STREAM(base), result, &error);
  if (read < 0) {
    g_task_return_error(task, error);
  } else {
    // Counted before the task returns, since the reader's callback may run right then and start
    // the next read, which checks these counters.
    Delivered(G_OBJECT(g_task_get_source_object(task)), static_cast<gsize>(read));
    g_task_return_int(task, read);
  }
  g_object_unref(task);
}

void ReadAsync(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
               GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  g_task_set_task_data(task, new Read{buffer, count}, [](gpointer read) { delete static_cast<Read*>(read); });
  Pacing& pacing = PacingOf(stream);
  // The check comes before the read, so the read that crosses the limit can overshoot it by its
  // own size.
  if (pacing.delivered - pacing.reached >= kPacedWindow) {
    pacing.parked = task;
    return;
  }
  Forward(task);
}

gssize ReadFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void Finalize(GObject* object) {
  delete reinterpret_cast<KestrunePacedStream*>(object)->pacing;
  G_OBJECT_CLASS(kestrune_paced_stream_parent_class)->finalize(object);
}

void kestrune_paced_stream_class_init(KestrunePacedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_async = ReadAsync;
  input->read_finish = ReadFinish;
  UseSameThreadClose(input);
}

void kestrune_paced_stream_init(KestrunePacedStream* stream) {
  stream->pacing = new Pacing;
}

}  // namespace

GInputStream* NewPacedStream(GInputStream* body, PageReach reach) {
  auto* stream = static_cast<KestrunePacedStream*>(
      g_object_new(kestrune_paced_stream_get_type(), "base-stream", body, nullptr));
  // The instance initialiser takes no arguments, so |reach| is set here, before any read can be
  // made.
  stream->pacing->reach = std::move(reach);
  return G_INPUT_STREAM(stream);
}

}  // namespace engine
