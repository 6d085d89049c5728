// A load's body stream reads and closes its source on the thread that asks,
// never on one of GIO's pool threads.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/flash/LoadBodyStream.h"

namespace {

// A memory stream that notes the threads its blocking reads and its close
// ran on.
struct ThreadNotingStream {
  // GObject casts between a type and its parent rely on the parent being the first member, here
  // and in the class struct.
  GMemoryInputStream parent;
};
struct ThreadNotingStreamClass {
  GMemoryInputStreamClass parent;
};
GThread* g_elsewhere = nullptr;  // a thread other than the test's that touched it

// Generates the get_type function and the parent class pointer used below, and expects the
// class_init and init functions under exactly these names.
G_DEFINE_TYPE(ThreadNotingStream, thread_noting_stream, G_TYPE_MEMORY_INPUT_STREAM)

GThread* g_test_thread = nullptr;
void Note() {
  // Any thread other than g_test_thread is noted, so that must be set before the source is first
  // read.
  if (g_thread_self() != g_test_thread) g_elsewhere = g_thread_self();
}
gssize NoteRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  Note();
  // Goes through the parent's class: the stream's own slot holds this function and would call it
  // again without end.
  return G_INPUT_STREAM_CLASS(thread_noting_stream_parent_class)->read_fn(stream, buffer, count, cancellable, error);
}
gboolean NoteClose(GInputStream* stream, GCancellable* cancellable, GError** error) {
  Note();
  return G_INPUT_STREAM_CLASS(thread_noting_stream_parent_class)->close_fn(stream, cancellable, error);
}
void thread_noting_stream_class_init(ThreadNotingStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = NoteRead;
  G_INPUT_STREAM_CLASS(klass)->close_fn = NoteClose;
}
void thread_noting_stream_init(ThreadNotingStream*) {}

// |done| has to be set by a callback run from the default main context, which sleeps here between
// events.
void Wait(bool* done) {
  while (!*done) g_main_context_iteration(nullptr, TRUE);
}

TEST(LoadBodyStream, AsynchronousReadsAndCloseStayOnTheAskingThread) {
  g_test_thread = g_thread_self();
  auto* source = G_INPUT_STREAM(g_object_new(thread_noting_stream_get_type(), nullptr));
  const std::string text(10000, 'm');
  // No destroy function is given, so the source borrows the bytes and |text| must outlive it.
  g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(source), text.data(), text.size(), nullptr);
  GInputStream* stream = G_INPUT_STREAM(engine::NewLoadBodyStream(source, 4096));
  g_object_unref(source);

  // Read in pieces smaller and larger than the buffer, to the end.
  std::string got;
  // Asks for 15100 bytes of a 10000 byte body: if each read is filled, they bring 100, 5000, 4900
  // and 0.
  for (gsize piece : {100, 5000, 5000, 5000}) {
    std::string buffer(piece, '\0');
    struct Result {
      bool done = false;
      gssize read = -1;
    } result;
    g_input_stream_read_async(stream, buffer.data(), piece, G_PRIORITY_DEFAULT, nullptr,
                              [](GObject* object, GAsyncResult* async, gpointer data) {
                                auto* result = static_cast<Result*>(data);
                                result->read = g_input_stream_read_finish(G_INPUT_STREAM(object), async, nullptr);
                                result->done = true;
                              },
                              &result);
    // The pending read points into |buffer| and |result|, so this pass may not end before its
    // callback has run.
    Wait(&result.done);
    ASSERT_GE(result.read, 0);
    got += buffer.substr(0, result.read);
  }
  EXPECT_EQ(got, text);

  bool closed = false;
  g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr,
                             [](GObject* object, GAsyncResult* async, gpointer data) {
                               EXPECT_TRUE(g_input_stream_close_finish(G_INPUT_STREAM(object), async, nullptr));
                               *static_cast<bool*>(data) = true;
                             },
                             &closed);
  Wait(&closed);
  // Checked after the close has finished, so that it covers NoteClose as well as the reads.
  EXPECT_EQ(g_elsewhere, nullptr) << "the source was read or closed on a pool thread";
  g_object_unref(stream);
}

}  // namespace
