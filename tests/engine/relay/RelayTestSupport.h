#pragma once

// Test peers of the socket relay: a TCP server with a thread per connection,
// a page's WebSocket on libsoup (on the default main context) and a bare
// blocking WebSocket client for what libsoup will not do (a plain request, a
// page that does not read).
#include <arpa/inet.h>
#include <libsoup/soup.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace relay_test {

// The platform site the tests' relays let in ("host[:port]"), and the origin
// its pages send.
inline constexpr const char* kSite = "game.example:8632";
inline constexpr const char* kPageOrigin = "http://game.example:8632";

// Bytes this process has allocated now, whichever thread did it.
inline size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Runs the default main context until |done| (false after |seconds|).
inline bool RunUntil(const std::function<bool()>& done, int seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  return true;
}

inline void RunFor(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

// Bytes that show any loss, repeat or reordering.
inline std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

inline bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Reads |size| bytes, or up to the end of the stream when |size| is 0.
inline std::string Receive(int fd, size_t size = 0) {
  std::string data;
  char buffer[65536];
  while (size == 0 || data.size() < size) {
    size_t want = size == 0 ? sizeof buffer : std::min(sizeof buffer, size - data.size());
    ssize_t got = recv(fd, buffer, want, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

// Echoes until the peer's end of stream, then ends its own.
inline void Echo(int fd) {
  char buffer[65536];
  ssize_t got;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
    if (!SendAll(fd, std::string_view(buffer, static_cast<size_t>(got)))) break;
  shutdown(fd, SHUT_WR);
}

// A TCP socket connected to 127.0.0.1:|port|, without delay on small writes
// like a browser's; |connected| tells whether the connection was made.
inline int ConnectLoopback(int port, bool* connected = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (connected) *connected = ok;
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// A TCP server on 127.0.0.1 that runs |handler| on a thread of its own for
// every connection it accepts, and closes the connection when it returns.
class TcpServer {
 public:
  using Handler = std::function<void(int fd)>;
  // |small_window|: the connections take little before the server reads:
  // a small receive buffer, and small segments, so that the sender's kernel
  // keeps little too (it sizes its send buffer by the segment size).
  explicit TcpServer(Handler handler, bool small_window = false) : handler_(std::move(handler)) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (small_window) {
      int buffer = 4 << 10, segment = 536;
      setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
      setsockopt(listen_fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd_, 512);
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~TcpServer() {
    shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
    acceptor_.join();
    close(listen_fd_);
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& worker : workers_) worker.join();
  }
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  void AcceptLoop() {
    for (;;) {
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> hold(lock_);
      ++accepted_;
      fds_.push_back(fd);
      workers_.emplace_back([this, fd] {
        handler_(fd);
        std::lock_guard<std::mutex> hold(lock_);
        fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
        close(fd);
      });
    }
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<int> fds_;
  std::vector<std::thread> workers_;
};

// A page's socket: a libsoup WebSocket client on the default main context.
class PageSocket {
 public:
  PageSocket(SoupSession* session, const std::string& url, const char* origin = kPageOrigin) {
    message_ = soup_message_new("GET", url.c_str());
    soup_session_websocket_connect_async(session, message_, origin, nullptr, G_PRIORITY_DEFAULT, nullptr,
                                         &PageSocket::OnConnected, this);
  }
  ~PageSocket() {
    RunUntil([this] { return connected_ || failed_; });
    if (ws_) {
      g_signal_handlers_disconnect_by_data(ws_, this);
      g_object_unref(ws_);
    }
    g_object_unref(message_);
  }
  PageSocket(const PageSocket&) = delete;
  PageSocket& operator=(const PageSocket&) = delete;

  bool WaitOpen() {
    RunUntil([this] { return connected_ || failed_; });
    return connected_;
  }
  // The handshake's answer (101 once open).
  unsigned status() const { return soup_message_get_status(message_); }
  void Send(std::string_view data) {
    soup_websocket_connection_send_binary(ws_, data.data(), data.size());
  }
  void Close() { soup_websocket_connection_close(ws_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr); }
  bool closed() const { return closed_; }
  gushort close_code() const { return ws_ ? soup_websocket_connection_get_close_code(ws_) : 0; }
  const std::string& received() const { return received_; }

 private:
  static void OnConnected(GObject* session, GAsyncResult* result, gpointer self_pointer) {
    auto* self = static_cast<PageSocket*>(self_pointer);
    self->ws_ = soup_session_websocket_connect_finish(SOUP_SESSION(session), result, nullptr);
    if (!self->ws_) {
      self->failed_ = true;
      return;
    }
    self->connected_ = true;
    soup_websocket_connection_set_max_incoming_payload_size(self->ws_, 1 << 20);
    g_signal_connect(self->ws_, "message", G_CALLBACK(&PageSocket::OnMessage), self);
    g_signal_connect(self->ws_, "closed", G_CALLBACK(&PageSocket::OnClosed), self);
  }
  static void OnMessage(SoupWebsocketConnection*, gint, GBytes* message, gpointer self) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(message, &size));
    static_cast<PageSocket*>(self)->received_.append(data ? data : "", size);
  }
  static void OnClosed(SoupWebsocketConnection*, gpointer self) { static_cast<PageSocket*>(self)->closed_ = true; }

  SoupMessage* message_ = nullptr;
  SoupWebsocketConnection* ws_ = nullptr;
  bool connected_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::string received_;
};

// A blocking WebSocket client that does only what it is told (no delay on
// small writes, like a browser's).
class RawClient {
 public:
  explicit RawClient(int port) { fd_ = ConnectLoopback(port, &connected_); }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // A browser's handshake; |headers| come before the blank line ("Origin:
  // ...\r\n" and the like).
  static std::string Handshake(const std::string& path,
                               const std::string& headers = std::string("Origin: ") + kPageOrigin + "\r\n") {
    return "GET " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           headers + "\r\n";
  }
  // Sends |request| and answers the status code of the response head (0 when
  // there is none).
  int Request(const std::string& request) {
    if (!connected_ || !SendAll(fd_, request)) return 0;
    std::string head;
    char byte;
    while (head.find("\r\n\r\n") == std::string::npos && recv(fd_, &byte, 1, 0) == 1) head += byte;
    if (head.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
    return std::atoi(head.c_str() + 9);
  }
  bool SendBinary(std::string_view payload) { return SendAll(fd_, Frame(payload)); }
  bool SendBytes(std::string_view bytes) { return SendAll(fd_, bytes); }
  int fd() const { return fd_; }
  // Gives up blocking sends and receives after |seconds|.
  void SetTimeout(int seconds) {
    timeval limit{seconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  // A frame as a client sends it: masked. |head| is its first byte: the
  // final flag and the opcode (a whole binary message by default).
  static std::string Frame(std::string_view payload, unsigned char head = 0x82) {
    std::string frame(1, static_cast<char>(head));
    if (payload.size() < 126) {
      frame += static_cast<char>(0x80 | payload.size());
    } else if (payload.size() <= 0xFFFF) {  // the shortest length field is the only valid one
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>(payload.size() >> 8);
      frame += static_cast<char>(payload.size() & 0xFF);
    } else {
      frame += static_cast<char>(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(uint64_t(payload.size()) >> shift);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    frame.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    return frame;
  }
  // One unmasked frame from the server; false at the end of the stream.
  bool ReadFrame(int& opcode, std::string& payload) {
    std::string head = Receive(fd_, 2);
    if (head.size() < 2) return false;
    opcode = head[0] & 0x0F;
    uint64_t length = head[1] & 0x7F;
    int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
    if (extra) {
      std::string bytes = Receive(fd_, static_cast<size_t>(extra));
      if (bytes.size() < static_cast<size_t>(extra)) return false;
      length = 0;
      for (char byte : bytes) length = (length << 8) | static_cast<unsigned char>(byte);
    }
    payload = length ? Receive(fd_, static_cast<size_t>(length)) : std::string();
    return payload.size() == length;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace relay_test
