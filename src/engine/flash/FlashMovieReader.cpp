/*
 * Collects a movie in the stream's own buffer, has its fonts renamed on a worker thread and hands
 * the result to a callback. FillMore and OnFilled take turns until the stream ends, growing the
 * buffer as it fills; RenameFonts then starts a GTask that comes back in OnRenamed. Since the
 * bytes are peeked at and not consumed, a stream handed back after an error or at the size limit
 * still holds what was read.
 */
#include "engine/flash/FlashMovieReader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/webkit/GObjectPtr.h"
#include "engine/flash/SwfFontNames.h"

namespace engine {
namespace {

// State of one read. It travels as the raw user data of each asynchronous fill, and OnFilled takes
// it back into a unique_ptr.
struct Reading {
  GObjectPtr<GBufferedInputStream> stream;
  GObjectPtr<GCancellable> cancellable;
  FlashMovieReader::Done done;
};

// Task data shared by both threads in turn: Rename writes |renamed| before the task returns, and
// OnRenamed reads it afterwards.
struct Renaming {
  GBytes* movie;
  std::optional<std::string> renamed;
  FlashMovieReader::Done done;
  ~Renaming() { g_bytes_unref(movie); }
};

void Rename(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* renaming = static_cast<Renaming*>(data);
  gsize size = 0;
  const char* bytes = static_cast<const char*>(g_bytes_get_data(renaming->movie, &size));
  renaming->renamed = SwfFontNames::Rewrite(std::string_view(bytes, size));
  g_task_return_boolean(task, TRUE);
}

void OnRenamed(GObject*, GAsyncResult* result, gpointer) {
  auto* renaming = static_cast<Renaming*>(g_task_get_task_data(G_TASK(result)));
  // The task, and with it its data, may be let go of on its thread: what the
  // caller keeps (its load, libsoup's and WebKit's objects) goes here, on
  // this one.
  FlashMovieReader::Done done = std::move(renaming->done);
  // |done| borrows the movie here and below; a receiver that keeps it must take its own reference.
  if (!renaming->renamed) return done(renaming->movie, nullptr);
  // The renamed copy is the only one kept from here on.
  std::string* renamed = new std::string(std::move(*renaming->renamed));
  // Wraps the string's characters without copying them, so the string lives on the heap until the
  // last reference to the bytes goes.
  GBytes* movie = g_bytes_new_with_free_func(renamed->data(), renamed->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, renamed);
  done(movie, nullptr);
  g_bytes_unref(movie);
}

// Takes |movie|'s reference; |done| gets |movie| itself when its fonts need
// no renaming.
void RenameFonts(GBytes* movie, FlashMovieReader::Done done) {
  GTask* task = g_task_new(nullptr, nullptr, &OnRenamed, nullptr);
  g_task_set_task_data(task, new Renaming{movie, std::nullopt, std::move(done)},
                       [](gpointer data) { delete static_cast<Renaming*>(data); });
  g_task_run_in_thread(task, &Rename);
  g_object_unref(task);
}

void FillMore(std::unique_ptr<Reading> reading);

void OnFilled(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  GError* error = nullptr;
  gssize read = g_buffered_input_stream_fill_finish(G_BUFFERED_INPUT_STREAM(stream), result, &error);
  if (read < 0) {
    // The callback carries no error: a failed or cancelled read shows as a returned stream.
    g_error_free(error);
    return reading->done(nullptr, G_INPUT_STREAM(reading->stream.get()));
  }
  if (read > 0) return FillMore(std::move(reading));
  gsize size = 0;
  const void* bytes = g_buffered_input_stream_peek_buffer(reading->stream.get(), &size);
  // The bytes are copied because the peeked buffer belongs to the stream, which |reading| may be
  // the last to hold.
  RenameFonts(g_bytes_new(bytes, size), std::move(reading->done));
}

void FillMore(std::unique_ptr<Reading> reading) {
  GBufferedInputStream* stream = reading->stream.get();
  gsize size = g_buffered_input_stream_get_buffer_size(stream);
  // A full buffer has to grow first, as a fill without free room would read nothing and pass for
  // the end of the stream. From 64 KiB, ten doublings reach the limit of 64 MiB.
  if (g_buffered_input_stream_get_available(stream) >= size) {
    if (size >= FlashMovieReader::kMaxRewriteSize) return reading->done(nullptr, G_INPUT_STREAM(stream));
    g_buffered_input_stream_set_buffer_size(stream, std::min(size * 2, FlashMovieReader::kMaxRewriteSize));
  }
  // Fetched before the call, since release() may be evaluated first among the arguments and leave
  // |reading| empty.
  GCancellable* cancellable = reading->cancellable.get();
  g_buffered_input_stream_fill_async(stream, -1, G_PRIORITY_DEFAULT, cancellable, &OnFilled, reading.release());
}

}  // namespace

void FlashMovieReader::Read(GBufferedInputStream* stream, GCancellable* cancellable, Done done) {
  FillMore(std::make_unique<Reading>(
      Reading{GObjectPtr<GBufferedInputStream>::Retain(stream), GObjectPtr<GCancellable>::Retain(cancellable),
              std::move(done)}));
}

}  // namespace engine
