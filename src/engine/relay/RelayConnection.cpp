/*
 * Carries data between one page's WebSocket and one TCP endpoint, with bounded buffers both ways.
 * Start holds the page's handshake back until the TCP connect succeeds, then OnUpgraded takes the
 * connection over, wraps it in a FlowStream and starts relaying. Page messages queue in to_tcp_
 * and a long queue pauses the page; server bytes go out as binary frames whose sizes are tracked
 * until written, and a long backlog stops the TCP reads. The two sides close separately, and
 * Finish ends the connection once both are done, or at once on an abort or a failed setup.
 */
#include "engine/relay/RelayConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <utility>

#include "engine/EngineLog.h"

namespace engine {
namespace {

using Ref = std::shared_ptr<RelayConnection>;

// Asynchronous GIO calls carry a strong reference: a connection lives until
// each of them has come back, however it ended. Its own sources are removed
// when the TCP connection closes, at the latest in the destructor.
gpointer Hold(RelayConnection* connection) {
  // shared_from_this needs a shared_ptr that already owns the connection, so this cannot be used
  // from the constructor or destructor.
  return new Ref(connection->shared_from_this());
}

Ref Take(gpointer ref) {
  // Frees the heap-allocated holder and hands its reference to the caller, so a callback may take
  // its pointer once.
  std::unique_ptr<Ref> holder(static_cast<Ref*>(ref));
  return std::move(*holder);
}

void DropRef(gpointer ref) {
  delete static_cast<Ref*>(ref);
}

// Runs |callback| on the connection's loop once it is idle, holding the
// connection until then.
void RunWhenIdle(RelayConnection* connection, GSourceFunc callback) {
  GSource* source = g_idle_source_new();
  // DropRef runs when the source goes away, whether or not the callback ran, so the callback must
  // only look at the reference and not Take it.
  g_source_set_callback(source, callback, Hold(connection), &DropRef);
  g_source_attach(source, g_main_context_get_thread_default());
  g_source_unref(source);
}

// What libsoup writes for one server message of |payload| bytes: an
// unmasked frame with the shortest length field.
size_t FrameSize(size_t payload) {
  // The length field grows at 126 and at 65536: 125 bytes make a frame of 127, 126 make 130, and
  // 65536 make 65546.
  return payload + (payload < 126 ? 2 : payload <= 0xFFFF ? 4 : 10);
}

constexpr size_t kReadChunk = 64 << 10;
constexpr size_t kWriteVectors = 16;

void SetNoDelay(GSocket* socket) {
  // Game traffic is small messages that want to go at once.
  if (socket) g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
}

}  // namespace

void RelayCounters::NoteBuffered(size_t bytes) {
  // A failed exchange reloads peak, so the loop ends either with this value stored or with another
  // thread's peak at least as high.
  size_t peak = peak_buffered.load(std::memory_order_relaxed);
  while (bytes > peak && !peak_buffered.compare_exchange_weak(peak, bytes, std::memory_order_relaxed)) {
  }
}

RelayConnection::RelayConnection(int id, int endpoint_index, SocketEndpoint endpoint, const RelayLimits& limits,
                                 RelayCounters& counters, std::function<void(RelayConnection*)> finished)
    : id_(id),
      endpoint_index_(endpoint_index),
      endpoint_(std::move(endpoint)),
      limits_(limits),
      counters_(counters),
      finished_(std::move(finished)),
      cancellable_(GObjectPtr<GCancellable>::Adopt(g_cancellable_new())) {
  ++counters_.alive;
}

RelayConnection::~RelayConnection() {
  // The observer and the signal handlers hold a bare pointer to this connection, so they go before
  // its members do.
  if (flow_) flow_->SetWriteObserver(nullptr);
  StopLingerTimer();
  DisconnectWebSocket();
  ReleaseMessage();
  CloseTcp();
  --counters_.alive;
}

size_t RelayConnection::ReadChunk() const {
  // Half the buffer at most, so that one full chunk can still fit the limit ReadTcp checks when
  // nothing is queued.
  return std::min(kReadChunk, limits_.buffer_bytes / 2);
}

// ---- Connecting and the upgrade --------------------------------------------

void RelayConnection::Start(SoupServerMessage* message, GSocketClient* client) {
  message_ = GObjectPtr<SoupServerMessage>::Retain(message);
  // Paused, the message gets no response until Answer or OnTcpConnected unpauses it, so an
  // unreachable endpoint can still be reported as an HTTP error.
  soup_server_message_pause(message);
  message_finished_handler_ = g_signal_connect(message, "finished", G_CALLBACK(&OnMessageFinished), this);
  ++counters_.tcp_connects;
  GSocketConnectable* address = g_network_address_new(endpoint_.host.c_str(), static_cast<guint16>(endpoint_.port));
  g_socket_client_connect_async(client, address, cancellable_.get(), &OnTcpConnected, Hold(this));
  g_object_unref(address);
}

void RelayConnection::OnTcpConnected(GObject* client, GAsyncResult* result, gpointer ref) {
  Ref self = Take(ref);
  GError* error = nullptr;
  GSocketConnection* tcp = g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, &error);
  // The connection ended while the connect was under way. A socket that came up all the same is
  // not in tcp_ yet, so it must be closed here.
  if (self->state_ != State::kConnecting) {
    if (tcp) {
      g_io_stream_close(G_IO_STREAM(tcp), nullptr, nullptr);
      g_object_unref(tcp);
    }
    g_clear_error(&error);
    return;
  }
  if (!tcp) {
    self->close_reason_ = std::string("endpoint unreachable: ") + error->message;
    g_error_free(error);
    self->Answer(SOUP_STATUS_BAD_GATEWAY);
    // Neither side has anything left to close: tcp_ was not set, and Answer has let go of the
    // message. Finish can run directly.
    self->tcp_closed_ = self->page_closed_ = true;
    self->Finish();
    return;
  }
  self->tcp_ = GObjectPtr<GSocketConnection>::Adopt(tcp);
  GSocket* socket = g_socket_connection_get_socket(tcp);
  g_socket_set_timeout(socket, 0);  // the client's timeout was for connecting only
  SetNoDelay(socket);
  SoupServerMessage* message = self->message_.get();
  if (!soup_websocket_server_process_handshake(message, nullptr, nullptr, nullptr, nullptr)) {
    self->close_reason_ = "handshake failed";
    self->Answer(SOUP_STATUS_BAD_REQUEST);
    self->CloseTcp();
    self->page_closed_ = true;
    self->Finish();
    return;
  }
  self->state_ = State::kUpgrading;
  // Connected before the unpause, so the signal for the written 101 response cannot be missed.
  self->upgraded_handler_ = g_signal_connect(message, "wrote-informational", G_CALLBACK(&OnUpgraded), self.get());
  soup_server_message_unpause(message);
}

void RelayConnection::OnUpgraded(SoupServerMessage* message, gpointer self) {
  // Upgrade can end in Finish, whose callback may drop the owner's reference; this one keeps the
  // object valid until the call returns.
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  keep->Upgrade(message);
}

void RelayConnection::Upgrade(SoupServerMessage* message) {
  // Socket, origin and URI are fetched while the message still has its connection; stealing it
  // below takes that away.
  GObjectPtr<GSocket> socket = GObjectPtr<GSocket>::Retain(soup_server_message_get_socket(message));
  SetNoDelay(socket.get());
  const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
  GUri* uri = soup_server_message_get_uri(message);
  GIOStream* io = soup_server_message_steal_connection(message);
  if (!io) {
    ReleaseMessage();
    Fail("the page's connection went away during the handshake");
    return;
  }
  flow_ = std::make_unique<FlowStream>(io, socket.get());
  // FlowStream took its own reference, so the one that came with the stolen connection is dropped.
  g_object_unref(io);
  flow_->SetWriteObserver([this](size_t bytes) { OnPageWritten(bytes); });
  flow_->SetMessageLimit(limits_.max_message_bytes, [this] { OnMessageTooLarge(); });
  ws_ = GObjectPtr<SoupWebsocketConnection>::Adopt(
      soup_websocket_connection_new(flow_->stream(), uri, SOUP_WEBSOCKET_CONNECTION_SERVER, origin, nullptr, nullptr));
  // Not before the WebSocket is made: origin and uri belong to the message. Letting go also
  // disconnects OnMessageFinished, which matters only for the handshake.
  ReleaseMessage();
  SoupWebsocketConnection* ws = ws_.get();
  soup_websocket_connection_set_max_incoming_payload_size(ws, limits_.max_message_bytes);
  soup_websocket_connection_set_keepalive_interval(ws, 0);
  ws_handlers_[0] = g_signal_connect(ws, "message", G_CALLBACK(&OnPageMessage), this);
  ws_handlers_[1] = g_signal_connect(ws, "closing", G_CALLBACK(&OnPageClosing), this);
  ws_handlers_[2] = g_signal_connect(ws, "closed", G_CALLBACK(&OnPageClosed), this);
  ws_handlers_[3] = g_signal_connect(ws, "error", G_CALLBACK(&OnPageError), this);
  // Must come before ReadTcp, which watches the server only in this state. Whatever the server
  // sent during the upgrade has waited in the socket.
  state_ = State::kOpen;
  LogEngine("INFO", "Socket relay: connection " + std::to_string(id_) + " open to endpoint " +
                        std::to_string(endpoint_index_) + " (" + endpoint_.host + ":" + std::to_string(endpoint_.port) +
                        ")");
  ReadTcp();
}

void RelayConnection::OnMessageFinished(SoupServerMessage*, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  if (keep->state_ != State::kConnecting && keep->state_ != State::kUpgrading) return;
  // The handshake ended without an upgrade: the page went away.
  keep->ReleaseMessage();
  keep->close_reason_ = "the page left during the handshake";
  // Also cancels a connect still under way; OnTcpConnected then finds the state changed and just
  // cleans up.
  keep->CloseTcp();
  keep->page_closed_ = true;
  keep->Finish();
}

void RelayConnection::Answer(unsigned status) {
  SoupServerMessage* message = message_.get();
  if (!message) return;
  soup_server_message_set_status(message, status, nullptr);
  // ReleaseMessage drops the member's reference, so this copy keeps the message alive for the
  // unpause. The handlers go first so that the end of this response is not taken for the page
  // leaving.
  GObjectPtr<SoupServerMessage> keep = message_;
  ReleaseMessage();
  soup_server_message_unpause(message);
}

void RelayConnection::ReleaseMessage() {
  // Several ending paths come through here one after another, so a second call must do nothing.
  if (!message_) return;
  if (upgraded_handler_) g_signal_handler_disconnect(message_.get(), upgraded_handler_);
  if (message_finished_handler_) g_signal_handler_disconnect(message_.get(), message_finished_handler_);
  upgraded_handler_ = message_finished_handler_ = 0;
  message_.reset();
}

// ---- Page to server --------------------------------------------------------

void RelayConnection::OnPageMessage(SoupWebsocketConnection*, gint, GBytes* message, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  // An empty message has no bytes to add to a TCP stream, and after the TCP side is closed there
  // is nowhere to send one.
  if (g_bytes_get_size(message) == 0 || keep->tcp_closed_) return;
  keep->to_tcp_.Push(message);
  keep->counters_.NoteBuffered(keep->to_tcp_.cost());
  // Reading stops above the mark and resumes in Consume at half of it, so it does not flip with
  // each message. With a mark of 100, a cost of 101 pauses and 50 resumes.
  if (keep->to_tcp_.cost() > keep->PauseMark()) keep->flow_->SetReadPaused(true);
  // With a write source present the socket is full, and OnTcpWritable will send this message in
  // its turn.
  if (!keep->tcp_write_source_) keep->WriteTcp();
}

// Writes what it can now, many messages in one call, and waits for the
// connection for the rest.
void RelayConnection::WriteTcp() {
  GPollableOutputStream* out = G_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(G_IO_STREAM(tcp_.get())));
  while (!to_tcp_.empty() && !tcp_closed_) {
    GOutputVector vectors[kWriteVectors];
    // Gathers up to kWriteVectors pieces for one call. The write may take just part of them, so
    // Consume removes what was really written and the loop gathers again.
    size_t count = to_tcp_.Gather(vectors, kWriteVectors);
    gsize written = 0;
    GError* error = nullptr;
    GPollableReturn result = g_pollable_output_stream_writev_nonblocking(out, vectors, count, &written, nullptr, &error);
    if (result == G_POLLABLE_RETURN_WOULD_BLOCK) {
      if (!tcp_write_source_) tcp_write_source_ = WatchTcp(G_IO_OUT, G_SOURCE_FUNC(&OnTcpWritable));
      return;
    }
    if (result == G_POLLABLE_RETURN_FAILED) {
      std::string why = error ? error->message : "unknown error";
      g_clear_error(&error);
      // Fail closes the TCP side, which destroys the write source and clears the queue, so nothing
      // here may go on using them.
      Fail("writing to the server failed: " + why);
      return;
    }
    Consume(written);
  }
  // An empty queue must not leave the source behind: a socket with room is writable all the time
  // and would wake the loop again and again.
  if (tcp_write_source_) {
    g_source_destroy(tcp_write_source_);
    g_source_unref(std::exchange(tcp_write_source_, nullptr));
  }
  // The page began closing while data was queued; the shutdown put off then can happen now.
  if (page_closing_) ShutdownTcpWhenFlushed();
}

void RelayConnection::Consume(size_t written) {
  to_tcp_.Consume(written);
  bytes_to_server_ += written;
  if (flow_ && flow_->read_paused() && to_tcp_.cost() <= PauseMark() / 2) flow_->SetReadPaused(false);
}

// A source on the socket itself: the socket streams' own sources nest one in
// another, and each level costs system calls per event.
GSource* RelayConnection::WatchTcp(GIOCondition condition, GSourceFunc callback) {
  GSource* source = g_socket_create_source(g_socket_connection_get_socket(tcp_.get()), condition, nullptr);
  g_source_set_callback(source, callback, this, nullptr);
  SetRecursive(source);
  g_source_attach(source, g_main_context_get_thread_default());
  // The caller owns this reference besides the context's, and must both destroy and unref the
  // source. The callback gets a bare pointer, so the source must be gone before the connection is.
  return source;
}

gboolean RelayConnection::OnTcpWritable(GSocket*, GIOCondition, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  keep->WriteTcp();
  // WriteTcp may have destroyed this very source during its dispatch; the member tells whether it
  // is still wanted.
  return keep->tcp_write_source_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// ---- Server to page --------------------------------------------------------

// Watches the TCP connection for input while the page's side has room.
void RelayConnection::ReadTcp() {
  // Room is checked for a whole chunk before reading, since bytes once read must be kept. With a
  // buffer of 131072 the chunk is 65536 and its frame 65546, so reading goes on while the backlog
  // costs at most 65526 less kFrameCost.
  bool wanted = state_ == State::kOpen && !tcp_eof_ && !tcp_closed_ && !page_closing_ &&
                ToPageCost() + FrameSize(ReadChunk()) + kFrameCost <= limits_.buffer_bytes;
  if (wanted && !tcp_read_source_) {
    tcp_read_source_ = WatchTcp(G_IO_IN, G_SOURCE_FUNC(&OnTcpReadable));
  } else if (!wanted && tcp_read_source_) {
    // Without a watcher, unread data stays in the kernel and TCP's own flow control slows the
    // server down.
    g_source_destroy(tcp_read_source_);
    g_source_unref(std::exchange(tcp_read_source_, nullptr));
  }
}

gboolean RelayConnection::OnTcpReadable(GSocket*, GIOCondition, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  keep->ReadTcpOnce();
  return keep->tcp_read_source_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void RelayConnection::ReadTcpOnce() {
  // Allocated at the first read and reused, since g_bytes_new below copies out of it.
  if (!read_buffer_) read_buffer_ = std::make_unique<char[]>(ReadChunk());
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(tcp_.get()));
  GError* error = nullptr;
  gssize got = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(in), read_buffer_.get(), ReadChunk(),
                                                        nullptr, &error);
  // A wake-up with nothing to read is no failure; the source stays and waits for the next one.
  if (got < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
    g_error_free(error);
    return;
  }
  if (got < 0) {
    std::string why = error->message;
    g_error_free(error);
    Fail("reading from the server failed: " + why);
    return;
  }
  if (got == 0) {
    // End of stream ends just this direction: tcp_closed_ stays false, so page messages still go
    // to the server. ReadTcp removes the read source, which would otherwise keep firing, and the
    // WebSocket closes once the backlog is out.
    tcp_eof_ = true;
    close_reason_ = "the server closed";
    ReadTcp();
    CloseWebSocketWhenFlushed();
    return;
  }
  if (soup_websocket_connection_get_state(ws_.get()) != SOUP_WEBSOCKET_STATE_OPEN) return;  // nobody to give it to
  size_t size = static_cast<size_t>(got);
  // Entered before the send, so OnPageWritten finds the frame however soon the write is reported.
  // A read of 1000 bytes is entered as 1004.
  to_page_bytes_ += FrameSize(size);
  to_page_frames_.push_back(FrameSize(size));
  counters_.NoteBuffered(ToPageCost());
  bytes_to_page_ += size;
  GBytes* bytes = g_bytes_new(read_buffer_.get(), size);
  soup_websocket_connection_send_message(ws_.get(), SOUP_WEBSOCKET_DATA_BINARY, bytes);
  g_bytes_unref(bytes);
  ReadTcp();
}

// Runs inside libsoup's writing, so it only starts waiting for work. Frames
// go out in order; bytes beyond them are libsoup's own (a pong, the close).
void RelayConnection::OnPageWritten(size_t bytes) {
  // Writes need not match frames. With 1004 and 52 queued, a write of 1024 removes the first and
  // leaves 32 of the second.
  while (bytes > 0 && !to_page_frames_.empty()) {
    size_t& front = to_page_frames_.front();
    size_t taken = std::min(bytes, front);
    front -= taken;
    bytes -= taken;
    to_page_bytes_ -= taken;
    if (front == 0) to_page_frames_.pop_front();
  }
  ReadTcp();
  if (tcp_eof_) CloseWebSocketWhenFlushed();
}

size_t RelayConnection::ToPageCost() const {
  // The fixed cost per frame makes a backlog of many tiny frames reach the limit too, although
  // their bytes add up to little.
  return to_page_bytes_ + to_page_frames_.size() * kFrameCost;
}

void RelayConnection::CloseWebSocketWhenFlushed() {
  // Each later write may ask again after the end of stream; the flag lets one close be scheduled.
  if (to_page_bytes_ > 0 || close_scheduled_) return;
  close_scheduled_ = true;
  RunWhenIdle(this, &CloseWebSocketLater);
}

gboolean RelayConnection::CloseWebSocketLater(gpointer ref) {
  RelayConnection* self = static_cast<Ref*>(ref)->get();
  // Checked again because the connection may have ended, or the page begun closing, before the
  // loop went idle.
  if (self->state_ == State::kOpen && soup_websocket_connection_get_state(self->ws_.get()) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_close(self->ws_.get(), SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  return G_SOURCE_REMOVE;
}

// ---- Closing ---------------------------------------------------------------

void RelayConnection::OnPageClosing(SoupWebsocketConnection*, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  // From here ReadTcp wants no more input, and WriteTcp shuts the TCP side down when its queue
  // runs empty.
  keep->page_closing_ = true;
  if (keep->close_reason_.empty()) keep->close_reason_ = "the page closed";
  keep->ShutdownTcpWhenFlushed();
}

void RelayConnection::OnPageClosed(SoupWebsocketConnection*, gpointer self) {
  Ref keep = static_cast<RelayConnection*>(self)->shared_from_this();
  keep->page_closing_ = keep->page_closed_ = true;
  if (keep->close_reason_.empty()) keep->close_reason_ = "the page's connection closed";
  // After a page error the queued data is dropped and TCP closes at once; after an orderly close
  // the queue is still delivered first.
  if (keep->page_failed_) {
    keep->CloseTcp();
  } else {
    keep->ShutdownTcpWhenFlushed();
  }
  keep->FinishIfClosed();
}

void RelayConnection::OnPageError(SoupWebsocketConnection*, GError* error, gpointer self) {
  auto* connection = static_cast<RelayConnection*>(self);
  // Only recorded here; OnPageClosed acts on it. The first reason noted is kept for the log.
  connection->page_failed_ = true;
  if (connection->close_reason_.empty())
    connection->close_reason_ = std::string("page connection failed: ") + (error ? error->message : "");
}

// GIO's graceful disconnect does the lingering: it shuts the sending side
// down and reads until the server's end of stream before it closes. A
// timeout cancels it, and a cancelled close is an immediate one.
void RelayConnection::ShutdownTcpWhenFlushed() {
  if (tcp_closed_ || !to_tcp_.empty()) return;  // WriteTcp comes back here
  if (!tcp_ || !G_IS_TCP_CONNECTION(tcp_.get())) {
    CloseTcp();
    FinishIfClosed();
    return;
  }
  // Sets tcp_closed_, so a second call returns early, and cancels cancellable_. That is why the
  // lingering close needs a cancellable of its own.
  StopTcpIo();
  linger_cancellable_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  // On the relay's own loop, like every source of the connection; the
  // connection removes it at the latest in its destructor.
  linger_timer_ = g_timeout_source_new_seconds(kLingerSeconds);
  g_source_set_callback(linger_timer_, &StopLingering, this, nullptr);
  g_source_attach(linger_timer_, g_main_context_get_thread_default());
  g_tcp_connection_set_graceful_disconnect(G_TCP_CONNECTION(tcp_.get()), TRUE);
  // Holds FinishIfClosed back while the close is under way, since tcp_closed_ is already true;
  // OnTcpClosed clears it.
  tcp_lingering_ = true;
  g_io_stream_close_async(G_IO_STREAM(tcp_.get()), G_PRIORITY_DEFAULT, linger_cancellable_.get(), &OnTcpClosed,
                          Hold(this));
}

gboolean RelayConnection::StopLingering(gpointer self) {
  auto* connection = static_cast<RelayConnection*>(self);
  // Cleared here so that StopLingerTimer, which OnTcpClosed calls next, does not release the timer
  // twice.
  g_source_unref(std::exchange(connection->linger_timer_, nullptr));
  g_cancellable_cancel(connection->linger_cancellable_.get());
  return G_SOURCE_REMOVE;
}

void RelayConnection::StopLingerTimer() {
  if (!linger_timer_) return;
  g_source_destroy(linger_timer_);
  g_source_unref(std::exchange(linger_timer_, nullptr));
}

void RelayConnection::OnTcpClosed(GObject* tcp, GAsyncResult* result, gpointer ref) {
  Ref self = Take(ref);
  // The result does not matter: finished or cancelled, the connection is over.
  g_io_stream_close_finish(G_IO_STREAM(tcp), result, nullptr);
  self->StopLingerTimer();
  self->tcp_lingering_ = false;
  self->FinishIfClosed();
}

// Relays nothing more either way.
void RelayConnection::StopTcpIo() {
  tcp_closed_ = true;
  // Ends a connect that has not come back yet.
  g_cancellable_cancel(cancellable_.get());
  for (GSource** source : {&tcp_read_source_, &tcp_write_source_}) {
    if (!*source) continue;
    g_source_destroy(*source);
    g_source_unref(std::exchange(*source, nullptr));
  }
  // Unsent data is discarded, so an orderly shutdown must wait for an empty queue before it gets
  // here.
  to_tcp_.Clear();
}

void RelayConnection::CloseTcp() {
  // Also true during a lingering close, which this therefore leaves to its own timer.
  if (tcp_closed_) return;
  StopTcpIo();
  if (tcp_) g_io_stream_close(G_IO_STREAM(tcp_.get()), nullptr, nullptr);
}

// Runs inside libsoup's reading: the close waits for the loop.
void RelayConnection::OnMessageTooLarge() {
  RunWhenIdle(this, &FailTooLarge);
}

gboolean RelayConnection::FailTooLarge(gpointer ref) {
  RelayConnection* self = static_cast<Ref*>(ref)->get();
  if (self->state_ == State::kOpen)
    self->Fail("the page sent a message larger than " + std::to_string(self->limits_.max_message_bytes) + " bytes",
               SOUP_WEBSOCKET_CLOSE_TOO_BIG);
  return G_SOURCE_REMOVE;
}

void RelayConnection::Fail(const std::string& reason, gushort code) {
  // An earlier reason wins, except that after the server's end of stream a failure replaces the
  // plain note that the server closed.
  if (close_reason_.empty() || tcp_eof_) close_reason_ = reason;
  CloseTcp();
  if (ws_ && soup_websocket_connection_get_state(ws_.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(ws_.get(), code, nullptr);
  } else if (!ws_) {
    // Without a WebSocket no closed signal will come to set this, and the connection would not
    // finish. With one, OnPageClosed sets it.
    page_closed_ = true;
  }
  FinishIfClosed();
}

void RelayConnection::FinishIfClosed() {
  if (tcp_closed_ && !tcp_lingering_ && page_closed_) Finish();
}

void RelayConnection::Abort() {
  if (state_ == State::kDone) return;
  close_reason_ = "the relay stopped";
  // CloseTcp below does nothing to a lingering close, so that is cut short here. Its callback
  // still holds a reference and later finds the state done.
  if (linger_cancellable_) g_cancellable_cancel(linger_cancellable_.get());
  if (state_ == State::kConnecting) Answer(SOUP_STATUS_SERVICE_UNAVAILABLE);
  ReleaseMessage();
  // The close frame goes out now if it can; libsoup closes the connection
  // once the WebSocket object is released. Until then nothing more is read
  // from the page: a page that keeps sending would keep the relay's thread
  // busy while it stops.
  if (ws_ && soup_websocket_connection_get_state(ws_.get()) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_close(ws_.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  if (flow_) flow_->StopReading();
  CloseTcp();
  Finish();
}

void RelayConnection::Finish() {
  if (state_ == State::kDone) return;
  bool was_open = state_ == State::kOpen;
  // Set before the cleanup, so that a call coming back here through it returns at once.
  state_ = State::kDone;
  if (flow_) flow_->SetWriteObserver(nullptr);
  DisconnectWebSocket();
  ReleaseMessage();
  CloseTcp();
  std::string what = "Socket relay: connection " + std::to_string(id_) + " to endpoint " +
                     std::to_string(endpoint_index_) + (was_open ? " closed (" : " not opened (") + close_reason_;
  if (was_open)
    what += "; " + std::to_string(bytes_to_server_) + " bytes to the server, " + std::to_string(bytes_to_page_) +
            " to the page";
  LogEngine(was_open ? "INFO" : "WARNING", what + ")");
  // Moved to a local and called last, because the callback may let go of the connection; no member
  // is touched after it.
  if (auto finished = std::move(finished_)) finished(this);
}

void RelayConnection::DisconnectWebSocket() {
  if (!ws_) return;
  for (gulong& handler : ws_handlers_) {
    if (handler) g_signal_handler_disconnect(ws_.get(), handler);
    // Finish and the destructor both come here; the cleared id keeps a handler from being
    // disconnected twice. ws_ itself stays until the connection is destroyed.
    handler = 0;
  }
}

}  // namespace engine
