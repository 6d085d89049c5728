#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Text.h"
#include "platform/window/GObjectPtr.h"

namespace platform {

namespace {

constexpr char kLockName[] = "instance.lock";
constexpr char kSocketName[] = "instance.socket";
constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
// A client that has just taken the lock needs a moment before it listens.
constexpr auto kAskFor = std::chrono::seconds(10);
constexpr auto kAskAgainAfter = std::chrono::milliseconds(100);
constexpr guint kSocketTimeoutSeconds = 5;

std::string InFolder(const std::u16string& folder, const char* name) {
  std::string path = ToUtf8(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// The socket beside the lock; a folder too deep for a socket path gets an
// abstract name made from the path. Either way only the player's own
// processes are answered or believed (PeerIsOurs).
GObjectPtr<GSocketAddress> SocketAddress(const std::string& path) {
  if (path.size() < sizeof(sockaddr_un::sun_path))
    return GObjectPtr<GSocketAddress>::Adopt(g_unix_socket_address_new(path.c_str()));
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, path.c_str(), -1);
  std::string name = std::string("kestrune-") + digest;
  g_free(digest);
  return GObjectPtr<GSocketAddress>::Adopt(
      g_unix_socket_address_new_with_type(name.c_str(), -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT));
}

bool PeerIsOurs(GSocketConnection* connection) {
  GCredentials* credentials = g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
  if (!credentials) return false;
  bool ours = g_credentials_get_unix_user(credentials, nullptr) == ::getuid();
  g_object_unref(credentials);
  return ours;
}

// Reads at most |size| - 1 bytes, up to the first line break.
std::string ReadLine(GSocketConnection* connection, size_t size) {
  std::string line(size, '\0');
  gsize got = 0;
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  while (got + 1 < size) {
    gssize n = g_input_stream_read(in, line.data() + got, 1, nullptr, nullptr);
    if (n <= 0) break;
    got += static_cast<gsize>(n);
    if (line[got - 1] == '\n') break;
  }
  line.resize(got);
  return line;
}

bool WriteText(GSocketConnection* connection, const char* text) {
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  return g_output_stream_write_all(out, text, std::strlen(text), nullptr, nullptr, nullptr);
}

// Asks the client listening at |path| to raise its windows; true once it said so.
bool AskToRaise(const std::string& path) {
  GObjectPtr<GSocketAddress> address = SocketAddress(path);
  auto client = GObjectPtr<GSocketClient>::Adopt(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), kSocketTimeoutSeconds);
  GSocketConnection* connection =
      g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr);
  if (!connection) return false;
  bool raised = PeerIsOurs(connection) && WriteText(connection, kRequest) && ReadLine(connection, 8) == kAnswer;
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  return raised;
}

}  // namespace

struct InstanceLock::Listener {
  GObjectPtr<GSocketService> service;
  std::function<void()> raise;

  static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<Listener*>(data);
    // A peer that sends nothing must not hold the UI up for long.
    g_socket_set_timeout(g_socket_connection_get_socket(connection), kSocketTimeoutSeconds);
    if (PeerIsOurs(connection) && ReadLine(connection, 16) == kRequest) {
      self->raise();
      WriteText(connection, kAnswer);
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }
};

InstanceLock::InstanceLock(int lock_fd, std::string socket_path)
    : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}

InstanceLock::~InstanceLock() {
  if (listener_) {
    g_socket_service_stop(listener_->service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(listener_->service.get()));
    if (socket_path_.size() < sizeof(sockaddr_un::sun_path)) ::unlink(socket_path_.c_str());
  }
  // The lock file stays: removing it would let a start that has just opened
  // it lock a file nobody else sees.
  ::close(lock_fd_);
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::u16string& folder, Outcome* outcome) {
  *outcome = Outcome::kFailed;
  if (g_mkdir_with_parents(ToUtf8(folder).c_str(), 0700) != 0) return nullptr;
  std::string lock_path = InFolder(folder, kLockName);
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  std::string socket_path = InFolder(folder, kSocketName);
  // flock, not fcntl locks: it belongs to this open file, so no other
  // descriptor of the file that the process closes drops it. GLib has no
  // file locks of its own.
  auto deadline = std::chrono::steady_clock::now() + kAskFor;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      *outcome = Outcome::kAcquired;
      return std::unique_ptr<InstanceLock>(new InstanceLock(fd, socket_path));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (AskToRaise(socket_path)) {
      *outcome = Outcome::kRaisedOther;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      *outcome = Outcome::kHeldSilent;
      break;
    }
    std::this_thread::sleep_for(kAskAgainAfter);
  }
  ::close(fd);
  return nullptr;
}

bool InstanceLock::Listen(std::function<void()> raise) {
  if (listener_) return false;
  // Holding the lock, any socket file left here is a crashed client's.
  if (socket_path_.size() < sizeof(sockaddr_un::sun_path)) ::unlink(socket_path_.c_str());
  auto listener = std::make_unique<Listener>();
  listener->service = GObjectPtr<GSocketService>::Adopt(g_socket_service_new());
  listener->raise = std::move(raise);
  GObjectPtr<GSocketAddress> address = SocketAddress(socket_path_);
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(listener->service.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr))
    return false;
  g_signal_connect(listener->service.get(), "incoming", G_CALLBACK(Listener::OnIncoming), listener.get());
  g_socket_service_start(listener->service.get());
  listener_ = std::move(listener);
  return true;
}

}  // namespace platform
