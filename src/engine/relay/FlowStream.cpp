#include "engine/relay/FlowStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/relay/MessageMeter.h"

// Three small GObject types: an input stream that can be paused, an output
// stream that reports what it writes, and the GIOStream holding both over
// the wrapped connection. Their own streams never close the wrapped ones;
// closing the GIOStream closes the wrapped GIOStream.

namespace engine {

void SetRecursive(GSource* source) {
  g_source_set_can_recurse(source, TRUE);
}

namespace {

// ---- Input: pausable -------------------------------------------------------

// libsoup reads its connection 1 KiB at a time; the input reads ahead so
// that a busy page costs one system call per this many bytes instead.
// (GBufferedInputStream is not pollable, and libsoup reads pollably.)
constexpr gsize kReadAhead = 32 << 10;

struct KestruneFlowInput {
  GInputStream parent_instance;
  GInputStream* base;
  GSocket* socket;  // the connection's socket, when known
  gboolean paused;
  gboolean looked;  // a source has looked for buffered bytes once
  GList* sources;  // FlowSource*, each removes itself when finalized
  char* ahead;     // kReadAhead bytes once first read
  gsize ahead_start;
  gsize ahead_end;
  MessageMeter* meter;              // owned; null without a limit
  std::function<void()>* on_over;  // owned; told once a message is too large
  gboolean stopped;                // for good: a message was too large
};
struct KestruneFlowInputClass {
  GInputStreamClass parent_class;
};

void kestrune_flow_input_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(KestruneFlowInput, kestrune_flow_input, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, kestrune_flow_input_pollable_init))

KestruneFlowInput* AsFlowInput(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, kestrune_flow_input_get_type(), KestruneFlowInput);
}

// A source on the input stream. While reading is not paused it has the
// wrapped stream's source as a child and fires when that one does; while
// paused it has no child and stays quiet, however much the peer has sent.
struct FlowSource {
  GSource source;
  KestruneFlowInput* stream;  // strong
  GSource* child;             // owned by |source| once added
};

gboolean FlowSourceDispatch(GSource* source, GSourceFunc callback, gpointer user_data) {
  auto* self = reinterpret_cast<FlowSource*>(source);
  // A wake-up fires once. (Setting the time wakes the context: only when needed.)
  if (g_source_get_ready_time(source) != -1) g_source_set_ready_time(source, -1);
  if (!callback) return G_SOURCE_CONTINUE;
  auto function = reinterpret_cast<GPollableSourceFunc>(reinterpret_cast<void (*)()>(callback));
  return function(G_OBJECT(self->stream), user_data);
}

void FlowSourceFinalize(GSource* source) {
  auto* self = reinterpret_cast<FlowSource*>(source);
  self->stream->sources = g_list_remove(self->stream->sources, self);
  g_object_unref(self->stream);
}

GSourceFuncs kFlowSourceFuncs = {nullptr, nullptr, &FlowSourceDispatch, &FlowSourceFinalize, nullptr, nullptr};

// Waiting on the socket itself spares the wrapped streams' sources, which
// nest one in another. It misses only bytes buffered in the wrapped streams,
// which a reader takes in the same go as the rest (libsoup reads until
// nothing is left), and those after a pause, which the resume's wake-up
// covers; the first source looks once for what came with the handshake.
GSource* CreateBaseSource(KestruneFlowInput* stream) {
  if (stream->socket) return g_socket_create_source(stream->socket, G_IO_IN, nullptr);
  return g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(stream->base), nullptr);
}

void AttachBaseSource(FlowSource* self) {
  if (self->child || g_source_is_destroyed(&self->source)) return;
  GSource* child = CreateBaseSource(self->stream);
  g_source_set_dummy_callback(child);
  SetRecursive(child);
  g_source_add_child_source(&self->source, child);
  g_source_unref(child);
  self->child = child;
}

void DetachBaseSource(FlowSource* self) {
  if (!self->child) return;
  if (!g_source_is_destroyed(&self->source)) g_source_remove_child_source(&self->source, self->child);
  self->child = nullptr;
}

bool HasReadAhead(const KestruneFlowInput* stream) {
  return stream->ahead_start < stream->ahead_end;
}

// Makes every source fire once: there is something to read that no poll
// event will announce.
void WakeSources(KestruneFlowInput* stream) {
  for (GList* item = stream->sources; item; item = item->next) {
    auto* source = static_cast<FlowSource*>(item->data);
    if (!g_source_is_destroyed(&source->source)) g_source_set_ready_time(&source->source, 0);
  }
}

gsize TakeReadAhead(KestruneFlowInput* stream, void* buffer, gsize count) {
  gsize taken = std::min(count, stream->ahead_end - stream->ahead_start);
  memcpy(buffer, stream->ahead + stream->ahead_start, taken);
  stream->ahead_start += taken;
  return taken;
}

void SetInputPaused(KestruneFlowInput* stream, bool paused) {
  if (stream->stopped) paused = true;
  if (stream->paused == static_cast<gboolean>(paused)) return;
  stream->paused = paused;
  for (GList* item = stream->sources; item; item = item->next) {
    auto* source = static_cast<FlowSource*>(item->data);
    if (paused)
      DetachBaseSource(source);
    else
      AttachBaseSource(source);
  }
  // Data may have waited in a buffer without a poll event to come; let the
  // reader look once.
  if (!paused) WakeSources(stream);
}

gboolean FlowInputCanPoll(GPollableInputStream*) {
  return TRUE;
}

gboolean FlowInputIsReadable(GPollableInputStream* pollable) {
  KestruneFlowInput* stream = AsFlowInput(pollable);
  return !stream->paused &&
         (HasReadAhead(stream) || g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(stream->base)));
}

GSource* FlowInputCreateSource(GPollableInputStream* pollable, GCancellable* cancellable) {
  KestruneFlowInput* stream = AsFlowInput(pollable);
  GSource* source = g_source_new(&kFlowSourceFuncs, sizeof(FlowSource));
  g_source_set_static_name(source, "relay flow source");
  SetRecursive(source);
  auto* self = reinterpret_cast<FlowSource*>(source);
  self->stream = AsFlowInput(g_object_ref(stream));
  self->child = nullptr;
  stream->sources = g_list_prepend(stream->sources, self);
  if (!stream->paused) {
    AttachBaseSource(self);
    if (HasReadAhead(stream) || !stream->looked) g_source_set_ready_time(source, 0);
    stream->looked = TRUE;
  }
  if (cancellable) {
    GSource* cancelled = g_cancellable_source_new(cancellable);
    g_source_set_dummy_callback(cancelled);
    g_source_add_child_source(source, cancelled);
    g_source_unref(cancelled);
  }
  return source;
}

// Lets through what the meter allows of the |count| bytes just read into
// |buffer|; a message past the limit stops the input for good, before libsoup
// has its next frame whole.
gssize Metered(KestruneFlowInput* stream, const void* buffer, gssize count, GError** error) {
  if (count <= 0 || !stream->meter) return count;
  gsize allowed = stream->meter->Feed(static_cast<const unsigned char*>(buffer), static_cast<gsize>(count));
  if (stream->meter->over() && !stream->stopped) {
    stream->stopped = TRUE;
    SetInputPaused(stream, true);
    if (stream->on_over) (*stream->on_over)();
  }
  if (allowed > 0) return static_cast<gssize>(allowed);
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "Reading has stopped");
  return -1;
}

gssize FlowInputReadNonblocking(GPollableInputStream* pollable, void* buffer, gsize count, GError** error) {
  KestruneFlowInput* stream = AsFlowInput(pollable);
  if (stream->paused) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "Reading is paused");
    return -1;
  }
  if (!HasReadAhead(stream)) {
    if (!stream->ahead) stream->ahead = static_cast<char*>(g_malloc(kReadAhead));
    gssize got = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(stream->base), stream->ahead,
                                                          kReadAhead, nullptr, error);
    if (got <= 0) return got;
    stream->ahead_start = 0;
    stream->ahead_end = static_cast<gsize>(got);
  }
  gsize taken = TakeReadAhead(stream, buffer, count);
  if (HasReadAhead(stream)) WakeSources(stream);
  return Metered(stream, buffer, static_cast<gssize>(taken), error);
}

gssize FlowInputRead(GInputStream* input, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  KestruneFlowInput* stream = AsFlowInput(input);
  if (stream->stopped) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CLOSED, "Reading has stopped");
    return -1;
  }
  if (HasReadAhead(stream)) return Metered(stream, buffer, static_cast<gssize>(TakeReadAhead(stream, buffer, count)), error);
  return Metered(stream, buffer, g_input_stream_read(stream->base, buffer, count, cancellable, error), error);
}

gboolean FlowInputClose(GInputStream*, GCancellable*, GError**) {
  return TRUE;
}

void kestrune_flow_input_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = &FlowInputCanPoll;
  iface->is_readable = &FlowInputIsReadable;
  iface->create_source = &FlowInputCreateSource;
  iface->read_nonblocking = &FlowInputReadNonblocking;
}

void kestrune_flow_input_init(KestruneFlowInput*) {}

void FlowInputFinalize(GObject* object) {
  KestruneFlowInput* stream = AsFlowInput(object);
  delete std::exchange(stream->meter, nullptr);
  delete std::exchange(stream->on_over, nullptr);
  g_free(stream->ahead);
  g_clear_object(&stream->base);
  g_clear_object(&stream->socket);
  G_OBJECT_CLASS(kestrune_flow_input_parent_class)->finalize(object);
}

void kestrune_flow_input_class_init(KestruneFlowInputClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = &FlowInputFinalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = &FlowInputRead;
  G_INPUT_STREAM_CLASS(klass)->close_fn = &FlowInputClose;
}

// ---- Output: counting ------------------------------------------------------

struct KestruneFlowOutput {
  GOutputStream parent_instance;
  GOutputStream* base;
  GSocket* socket;  // the connection's socket, when known
  std::function<void(size_t)>* observer;  // owned; null when nobody listens
};
struct KestruneFlowOutputClass {
  GOutputStreamClass parent_class;
};

void kestrune_flow_output_pollable_init(GPollableOutputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(KestruneFlowOutput, kestrune_flow_output, G_TYPE_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_OUTPUT_STREAM, kestrune_flow_output_pollable_init))

KestruneFlowOutput* AsFlowOutput(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, kestrune_flow_output_get_type(), KestruneFlowOutput);
}

gssize ReportWritten(KestruneFlowOutput* stream, gssize written) {
  if (written > 0 && stream->observer) (*stream->observer)(static_cast<size_t>(written));
  return written;
}

gboolean FlowOutputCanPoll(GPollableOutputStream*) {
  return TRUE;
}

gboolean FlowOutputIsWritable(GPollableOutputStream* pollable) {
  return g_pollable_output_stream_is_writable(G_POLLABLE_OUTPUT_STREAM(AsFlowOutput(pollable)->base));
}

GSource* FlowOutputCreateSource(GPollableOutputStream* pollable, GCancellable* cancellable) {
  KestruneFlowOutput* stream = AsFlowOutput(pollable);
  GSource* child = stream->socket
                       ? g_socket_create_source(stream->socket, G_IO_OUT, nullptr)
                       : g_pollable_output_stream_create_source(G_POLLABLE_OUTPUT_STREAM(stream->base), nullptr);
  SetRecursive(child);
  GSource* source = g_pollable_source_new_full(pollable, child, cancellable);
  g_source_unref(child);
  SetRecursive(source);
  return source;
}

gssize FlowOutputWriteNonblocking(GPollableOutputStream* pollable, const void* buffer, gsize count,
                                  GError** error) {
  KestruneFlowOutput* stream = AsFlowOutput(pollable);
  return ReportWritten(stream, g_pollable_output_stream_write_nonblocking(G_POLLABLE_OUTPUT_STREAM(stream->base),
                                                                          buffer, count, nullptr, error));
}

gssize FlowOutputWrite(GOutputStream* output, const void* buffer, gsize count, GCancellable* cancellable,
                       GError** error) {
  KestruneFlowOutput* stream = AsFlowOutput(output);
  return ReportWritten(stream, g_output_stream_write(stream->base, buffer, count, cancellable, error));
}

gboolean FlowOutputClose(GOutputStream*, GCancellable*, GError**) {
  return TRUE;
}

gboolean FlowOutputFlush(GOutputStream* output, GCancellable* cancellable, GError** error) {
  return g_output_stream_flush(AsFlowOutput(output)->base, cancellable, error);
}

void kestrune_flow_output_pollable_init(GPollableOutputStreamInterface* iface) {
  iface->can_poll = &FlowOutputCanPoll;
  iface->is_writable = &FlowOutputIsWritable;
  iface->create_source = &FlowOutputCreateSource;
  iface->write_nonblocking = &FlowOutputWriteNonblocking;
}

void kestrune_flow_output_init(KestruneFlowOutput*) {}

void FlowOutputFinalize(GObject* object) {
  KestruneFlowOutput* stream = AsFlowOutput(object);
  delete std::exchange(stream->observer, nullptr);
  g_clear_object(&stream->base);
  g_clear_object(&stream->socket);
  G_OBJECT_CLASS(kestrune_flow_output_parent_class)->finalize(object);
}

void kestrune_flow_output_class_init(KestruneFlowOutputClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = &FlowOutputFinalize;
  G_OUTPUT_STREAM_CLASS(klass)->write_fn = &FlowOutputWrite;
  G_OUTPUT_STREAM_CLASS(klass)->flush = &FlowOutputFlush;
  G_OUTPUT_STREAM_CLASS(klass)->close_fn = &FlowOutputClose;
}

// ---- The pair over the wrapped connection ----------------------------------

// Not GSimpleIOStream: it closes its two halves rather than the wrapped
// connection (whose socket would stay open), and closes asynchronously in a
// worker thread.

struct KestruneFlowIOStream {
  GIOStream parent_instance;
  GIOStream* base;
  KestruneFlowInput* input;
  KestruneFlowOutput* output;
};
struct KestruneFlowIOStreamClass {
  GIOStreamClass parent_class;
};

G_DEFINE_TYPE(KestruneFlowIOStream, kestrune_flow_io_stream, G_TYPE_IO_STREAM)

KestruneFlowIOStream* AsFlowIOStream(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, kestrune_flow_io_stream_get_type(), KestruneFlowIOStream);
}

GInputStream* FlowIOInput(GIOStream* stream) {
  return G_INPUT_STREAM(AsFlowIOStream(stream)->input);
}

GOutputStream* FlowIOOutput(GIOStream* stream) {
  return G_OUTPUT_STREAM(AsFlowIOStream(stream)->output);
}

gboolean FlowIOClose(GIOStream* stream, GCancellable* cancellable, GError** error) {
  return g_io_stream_close(AsFlowIOStream(stream)->base, cancellable, error);
}

void OnBaseClosed(GObject* base, GAsyncResult* result, gpointer task_pointer) {
  GTask* task = G_TASK(task_pointer);
  GError* error = nullptr;
  if (g_io_stream_close_finish(G_IO_STREAM(base), result, &error))
    g_task_return_boolean(task, TRUE);
  else
    g_task_return_error(task, error);
  g_object_unref(task);
}

// The default would close in a worker thread; the wrapped stream closes
// asynchronously on this thread instead.
void FlowIOCloseAsync(GIOStream* stream, int priority, GCancellable* cancellable, GAsyncReadyCallback callback,
                      gpointer user_data) {
  GTask* task = g_task_new(stream, cancellable, callback, user_data);
  g_io_stream_close_async(AsFlowIOStream(stream)->base, priority, cancellable, &OnBaseClosed, task);
}

gboolean FlowIOCloseFinish(GIOStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void kestrune_flow_io_stream_init(KestruneFlowIOStream*) {}

void FlowIOFinalize(GObject* object) {
  KestruneFlowIOStream* stream = AsFlowIOStream(object);
  g_clear_object(&stream->input);
  g_clear_object(&stream->output);
  g_clear_object(&stream->base);
  G_OBJECT_CLASS(kestrune_flow_io_stream_parent_class)->finalize(object);
}

void kestrune_flow_io_stream_class_init(KestruneFlowIOStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = &FlowIOFinalize;
  GIOStreamClass* io = G_IO_STREAM_CLASS(klass);
  io->get_input_stream = &FlowIOInput;
  io->get_output_stream = &FlowIOOutput;
  io->close_fn = &FlowIOClose;
  io->close_async = &FlowIOCloseAsync;
  io->close_finish = &FlowIOCloseFinish;
}

}  // namespace

FlowStream::FlowStream(GIOStream* base, GSocket* socket) {
  auto* input = AsFlowInput(g_object_new(kestrune_flow_input_get_type(), nullptr));
  input->base = G_INPUT_STREAM(g_object_ref(g_io_stream_get_input_stream(base)));
  input->socket = socket ? G_SOCKET(g_object_ref(socket)) : nullptr;
  auto* output = AsFlowOutput(g_object_new(kestrune_flow_output_get_type(), nullptr));
  output->base = G_OUTPUT_STREAM(g_object_ref(g_io_stream_get_output_stream(base)));
  output->socket = socket ? G_SOCKET(g_object_ref(socket)) : nullptr;
  auto* pair = AsFlowIOStream(g_object_new(kestrune_flow_io_stream_get_type(), nullptr));
  pair->base = G_IO_STREAM(g_object_ref(base));
  pair->input = input;
  pair->output = output;
  stream_ = GObjectPtr<GIOStream>::Adopt(G_IO_STREAM(pair));
}

FlowStream::~FlowStream() {
  SetWriteObserver(nullptr);
  delete std::exchange(AsFlowIOStream(stream_.get())->input->on_over, nullptr);
}

void FlowStream::SetReadPaused(bool paused) {
  SetInputPaused(AsFlowIOStream(stream_.get())->input, paused);
}

void FlowStream::StopReading() {
  KestruneFlowInput* input = AsFlowIOStream(stream_.get())->input;
  input->stopped = TRUE;
  SetInputPaused(input, true);
}

bool FlowStream::read_paused() const {
  return AsFlowIOStream(stream_.get())->input->paused;
}

void FlowStream::SetMessageLimit(size_t max_message_bytes, std::function<void()> on_over) {
  KestruneFlowInput* input = AsFlowIOStream(stream_.get())->input;
  delete std::exchange(input->meter, new MessageMeter(max_message_bytes));
  delete std::exchange(input->on_over, nullptr);
  if (on_over) input->on_over = new std::function<void()>(std::move(on_over));
}

void FlowStream::SetWriteObserver(std::function<void(size_t)> observer) {
  KestruneFlowOutput* output = AsFlowIOStream(stream_.get())->output;
  delete std::exchange(output->observer, nullptr);
  if (observer) output->observer = new std::function<void(size_t)>(std::move(observer));
}

}  // namespace engine
