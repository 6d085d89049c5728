/*
 * A buffered input stream over a load's body whose asynchronous reads give what is there instead
 * of waiting to fill the caller's buffer. ReadAsync answers from the buffer when it holds
 * anything; otherwise it starts one fill, and OnFilled completes the read from what arrived. A
 * GTask carries the result to ReadFinish in both cases.
 */
#include "engine/flash/LoadBodyStream.h"

#include <algorithm>

#include "engine/flash/SameThreadClose.h"

namespace engine {
namespace {

struct KestruneLoadBodyStream {
  GBufferedInputStream parent;
};

struct KestruneLoadBodyStreamClass {
  GBufferedInputStreamClass parent;
};

G_DEFINE_TYPE(KestruneLoadBodyStream, kestrune_load_body_stream, G_TYPE_BUFFERED_INPUT_STREAM)

struct Read {
  void* buffer;
  gsize count;
};

// Up to |count| bytes of what the buffer holds; the body is not touched.
gssize TakeBuffered(GInputStream* stream, void* buffer, gsize count) {
  gsize available = g_buffered_input_stream_get_available(G_BUFFERED_INPUT_STREAM(stream));
  // With 3000 bytes buffered and a count of 8192, the read returns 3000.
  gsize size = std::min(count, available);
  if (size == 0) return 0;
  // The stream's own read is marked pending; its class's copies from the
  // buffer when it holds enough.
  return G_INPUT_STREAM_CLASS(kestrune_load_body_stream_parent_class)->read_fn(stream, buffer, size, nullptr, nullptr);
}

void OnFilled(GObject* stream, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  GError* error = nullptr;
  gssize filled = G_BUFFERED_INPUT_STREAM_GET_CLASS(stream)->fill_finish(G_BUFFERED_INPUT_STREAM(stream), result, &error);
  auto* read = static_cast<Read*>(g_task_get_task_data(task));
  // A failed fill passes its error to the task, which then owns it; a fill of 0 bytes is the end
  // of the body and reads as 0.
  if (filled < 0)
    g_task_return_error(task, error);
  else
    g_task_return_int(task, filled == 0 ? 0 : TakeBuffered(G_INPUT_STREAM(stream), read->buffer, read->count));
  g_object_unref(task);
}

void ReadAsync(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
               GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  if (count == 0 || g_buffered_input_stream_get_available(G_BUFFERED_INPUT_STREAM(stream)) > 0) {
    g_task_return_int(task, TakeBuffered(stream, buffer, count));
    return g_object_unref(task);
  }
  // Only the pointer is stored, so the caller's buffer must stay valid until its callback runs.
  g_task_set_task_data(task, new Read{buffer, count}, [](gpointer read) { delete static_cast<Read*>(read); });
  // Called through the class because the read has already marked the stream pending, and the
  // public fill call would refuse. A count of -1 asks for as much as the buffer has room for.
  // OnFilled drops the task's reference.
  G_BUFFERED_INPUT_STREAM_GET_CLASS(stream)->fill_async(G_BUFFERED_INPUT_STREAM(stream), -1, priority, cancellable,
                                                         &OnFilled, task);
}

gssize ReadFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void kestrune_load_body_stream_class_init(KestruneLoadBodyStreamClass* klass) {
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_async = ReadAsync;
  input->read_finish = ReadFinish;
  UseSameThreadClose(input);
}

void kestrune_load_body_stream_init(KestruneLoadBodyStream*) {}

}  // namespace

GBufferedInputStream* NewLoadBodyStream(GInputStream* body, gsize buffer_size) {
  // The property is a guint and the arguments are variadic, so the size must be cast to exactly
  // that width.
  return G_BUFFERED_INPUT_STREAM(g_object_new(kestrune_load_body_stream_get_type(), "base-stream", body,
                                              "buffer-size", static_cast<guint>(buffer_size), nullptr));
}

}  // namespace engine
