/*
 * Replaces a stream class's asynchronous close with one that calls the class's blocking close
 * directly and reports the outcome through a GTask.
 */
#include "engine/flash/SameThreadClose.h"

namespace engine {
namespace {

void CloseAsync(GInputStream* stream, int, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  GError* error = nullptr;
  // Looked up from the instance, so a subclass's own close is the one that runs.
  if (G_INPUT_STREAM_GET_CLASS(stream)->close_fn(stream, cancellable, &error))
    g_task_return_boolean(task, TRUE);
  else
    g_task_return_error(task, error);
  g_object_unref(task);
}

gboolean CloseFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace

void UseSameThreadClose(GInputStreamClass* klass) {
  klass->close_async = CloseAsync;
  klass->close_finish = CloseFinish;
}

}  // namespace engine
