#pragma once

#include <libsoup/soup.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/webkit/GObjectPtr.h"
#include "engine/relay/FlowStream.h"
#include "engine/relay/SendQueue.h"
#include "engine/relay/SocketEndpoints.h"

namespace engine {

struct RelayLimits {
  // Connections alive at once (connecting, open or closing).
  int max_connections = 256;
  // Bytes a connection holds in each direction before it stops reading from
  // the other side; at least 64 KiB.
  size_t buffer_bytes = 1 << 20;
  // The largest WebSocket message a page may send, all its fragments
  // together; larger ones close the connection (1009). At most half of
  // |buffer_bytes|.
  size_t max_message_bytes = 256 << 10;
};

// Figures the relay thread keeps and any thread may read.
struct RelayCounters {
  std::atomic<int> alive{0};  // connection objects not yet destroyed
  std::atomic<uint64_t> tcp_connects{0};
  std::atomic<uint64_t> refused{0};
  std::atomic<size_t> peak_buffered{0};  // most bytes one connection held in one direction

  void NoteBuffered(size_t bytes);
};

// One page socket: a WebSocket the relay accepted and a TCP connection to
// its endpoint, relaying bytes both ways in order. Relay thread only.
//
// The TCP connection comes first: the handshake is answered 101 only once
// the endpoint has accepted (502 when it cannot be reached), so a page's
// socket opens exactly when the game server's does.
//
// Flow control counts what messages cost in memory, not only their bytes:
// page to server, the relay stops reading the WebSocket (FlowStream) once
// the waiting messages cost more than |buffer_bytes| less one largest
// message (SendQueue), and goes on once that is down to half. Server to
// page, it reads the next TCP chunk only while the frames handed to libsoup
// and not yet written to the page's connection, at their size plus a fixed
// charge each, stay within |buffer_bytes|. Besides, each connection keeps a
// 64 KiB read buffer and FlowStream's 32 KiB read-ahead. No WebSocket
// extension is negotiated, so what libsoup writes for a message is exactly
// its frame.
//
// Closing: TCP end of stream from the server closes the WebSocket (1000)
// once everything before it has reached the page's connection. A close from
// the page shuts the TCP connection's sending side down once everything the
// page sent has been written, then reads (and drops) what the server still
// sends until its end of stream, for at most |kLingerSeconds|, and only then
// closes: closing with unread bytes would reset the connection and could
// lose what the page sent last. A failure on either side closes both at
// once.
class RelayConnection : public std::enable_shared_from_this<RelayConnection> {
 public:
  // |finished| runs once, when both sides are closed; the connection may be
  // destroyed afterwards at any time.
  RelayConnection(int id, int endpoint_index, SocketEndpoint endpoint, const RelayLimits& limits,
                  RelayCounters& counters, std::function<void(RelayConnection*)> finished);
  ~RelayConnection();
  RelayConnection(const RelayConnection&) = delete;
  RelayConnection& operator=(const RelayConnection&) = delete;

  // Takes over the checked handshake request |message|: pauses it, connects
  // to the endpoint and then answers it.
  void Start(SoupServerMessage* message, GSocketClient* client);
  // Closes both sides now (relay shut-down).
  void Abort();

  // How long a connection the page has closed waits for the server's end of
  // stream.
  static constexpr guint kLingerSeconds = 5;

  int id() const { return id_; }

 private:
  enum class State { kConnecting, kUpgrading, kOpen, kDone };

  static void OnTcpConnected(GObject* client, GAsyncResult* result, gpointer ref);
  static void OnUpgraded(SoupServerMessage* message, gpointer self);
  static void OnMessageFinished(SoupServerMessage* message, gpointer self);
  void Upgrade(SoupServerMessage* message);
  void Answer(unsigned status);
  void ReleaseMessage();

  // Page to server.
  static void OnPageMessage(SoupWebsocketConnection* ws, gint type, GBytes* message, gpointer self);
  void WriteTcp();
  void Consume(size_t written);
  GSource* WatchTcp(GIOCondition condition, GSourceFunc callback);
  static gboolean OnTcpWritable(GSocket* socket, GIOCondition condition, gpointer self);

  // Server to page.
  void ReadTcp();
  static gboolean OnTcpReadable(GSocket* socket, GIOCondition condition, gpointer self);
  void ReadTcpOnce();
  void OnPageWritten(size_t bytes);
  size_t ToPageCost() const;
  void CloseWebSocketWhenFlushed();
  static gboolean CloseWebSocketLater(gpointer ref);

  // Closing.
  static void OnPageClosing(SoupWebsocketConnection* ws, gpointer self);
  static void OnPageClosed(SoupWebsocketConnection* ws, gpointer self);
  static void OnPageError(SoupWebsocketConnection* ws, GError* error, gpointer self);
  void ShutdownTcpWhenFlushed();
  void StopTcpIo();
  void CloseTcp();
  static gboolean StopLingering(gpointer self);
  void StopLingerTimer();
  static void OnTcpClosed(GObject* tcp, GAsyncResult* result, gpointer ref);
  void OnMessageTooLarge();
  static gboolean FailTooLarge(gpointer ref);
  void Fail(const std::string& reason, gushort code = SOUP_WEBSOCKET_CLOSE_SERVER_ERROR);
  void FinishIfClosed();
  void Finish();
  void DisconnectWebSocket();

  // libsoup reads the page's connection 1 KiB at a time and hands over
  // every frame complete in what it has read, so a few small frames may
  // still come after a pause.
  static constexpr size_t kReadSlack = 4 << 10;
  size_t PauseMark() const { return limits_.buffer_bytes - limits_.max_message_bytes - kReadSlack; }
  // What a frame queued for the page costs besides its bytes: libsoup's
  // frame record, its GBytes and the allocator's headers, rounded up.
  static constexpr size_t kFrameCost = 128;
  size_t ReadChunk() const;

  const int id_;
  const int endpoint_index_;
  const SocketEndpoint endpoint_;
  const RelayLimits limits_;
  RelayCounters& counters_;
  std::function<void(RelayConnection*)> finished_;

  State state_ = State::kConnecting;
  GObjectPtr<GCancellable> cancellable_;  // the TCP connect
  GObjectPtr<SoupServerMessage> message_;  // the handshake until the upgrade
  gulong upgraded_handler_ = 0;
  gulong message_finished_handler_ = 0;
  GObjectPtr<GSocketConnection> tcp_;
  // Non-blocking I/O on the TCP connection; a source waits only while the
  // connection is not ready for what is wanted.
  GSource* tcp_read_source_ = nullptr;
  GSource* tcp_write_source_ = nullptr;
  std::unique_ptr<char[]> read_buffer_;
  std::unique_ptr<FlowStream> flow_;
  GObjectPtr<SoupWebsocketConnection> ws_;
  gulong ws_handlers_[4] = {};

  SendQueue to_tcp_;
  size_t to_page_bytes_ = 0;    // handed to libsoup, not yet written
  std::deque<size_t> to_page_frames_;  // bytes of each of those frames not yet written
  GObjectPtr<GCancellable> linger_cancellable_;  // the graceful close
  GSource* linger_timer_ = nullptr;  // while the graceful close may go on
  bool tcp_eof_ = false;        // the server has no more to send
  bool tcp_closed_ = false;      // nothing more is relayed to or from the server
  bool tcp_lingering_ = false;  // closed, waiting for the server's end of stream
  bool page_closing_ = false;   // no more messages from the page
  bool page_closed_ = false;
  bool page_failed_ = false;
  bool close_scheduled_ = false;
  uint64_t bytes_to_server_ = 0;
  uint64_t bytes_to_page_ = 0;
  std::string close_reason_;
};

}  // namespace engine
