#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <utility>
#include <thread>

#include "platform/Text.h"
#include "platform/gtk/GObjectPtr.h"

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
// The whole of one request to the running client, from its connection to
// the answer.
constexpr guint kRequestDeadlineMs = 5000;

std::string InFolder(const std::u16string& folder, const char* name) {
  std::string path = ToUtf8(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// Whether |path| is a folder only this user may enter.
bool PrivateFolder(const char* path) {
  struct stat info;
  return path && path[0] == '/' && ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The socket of the client whose lock lies at |lock_path|: beside the lock
// when that path fits in a socket address. A folder too deep for that gets
// a socket named after it in the player's runtime folder, which nobody else
// may enter, so no other user can take the name first. Abstract names are
// no choice: any local user may bind one. Empty when neither serves.
std::string SocketPath(const std::u16string& folder) {
  std::string beside = InFolder(folder, kSocketName);
  if (beside.size() < sizeof(sockaddr_un::sun_path)) return beside;
  // Read anew each time: GLib keeps the first value it saw.
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!PrivateFolder(runtime)) return std::string();
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, ToUtf8(folder).c_str(), -1);
  std::string path = std::string(runtime) + "/kestrune-" + std::string(digest, 32) + ".socket";
  g_free(digest);
  return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

GObjectPtr<GSocketAddress> SocketAddress(const std::string& path) {
  return GObjectPtr<GSocketAddress>::Adopt(g_unix_socket_address_new(path.c_str()));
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
  if (path.empty()) return false;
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

// One request on the socket, read on the main loop without blocking it: it
// ends at its line break, at kRequestSize, or at its deadline, whichever
// comes first, and a peer that sends nothing more holds nothing up. Each
// asynchronous call holds the request; the listener forgets those still
// open when it goes.
struct InstanceLock::Request {
  static constexpr size_t kRequestSize = 16;
  GObjectPtr<GSocketConnection> connection;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  guint deadline = 0;
  char buffer[kRequestSize];
  std::string line;
  Listener* owner = nullptr;

  using Ref = std::shared_ptr<Request>;
  static gpointer Hold(const Ref& request) { return new Ref(request); }
  static Ref Take(gpointer held) {
    std::unique_ptr<Ref> holder(static_cast<Ref*>(held));
    return std::move(*holder);
  }

  void Read(const Ref& self) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
    g_input_stream_read_async(in, buffer, kRequestSize - line.size(), G_PRIORITY_DEFAULT, cancellable.get(),
                              &Request::OnRead, Hold(self));
  }
  static void OnRead(GObject* in, GAsyncResult* result, gpointer held);
  static void OnAnswered(GObject* out, GAsyncResult* result, gpointer held);
  static gboolean OnDeadline(gpointer self) {
    auto* request = static_cast<Request*>(self);
    request->deadline = 0;
    g_cancellable_cancel(request->cancellable.get());
    return G_SOURCE_REMOVE;
  }
  void Answer(const Ref& self) {
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
    g_output_stream_write_all_async(out, kAnswer, std::strlen(kAnswer), G_PRIORITY_DEFAULT, cancellable.get(),
                                    &Request::OnAnswered, Hold(self));
  }
  void End();
};

struct InstanceLock::Listener {
  GObjectPtr<GSocketService> service;
  std::function<void()> raise;
  std::list<Request::Ref> requests;

  ~Listener() {
    for (const Request::Ref& request : requests) {
      request->owner = nullptr;
      g_cancellable_cancel(request->cancellable.get());
      if (request->deadline) g_source_remove(std::exchange(request->deadline, 0));
    }
  }

  static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<Listener*>(data);
    if (!PeerIsOurs(connection)) return TRUE;
    auto request = std::make_shared<Request>();
    request->connection = GObjectPtr<GSocketConnection>::Ref(connection);
    request->owner = self;
    request->deadline = g_timeout_add(kRequestDeadlineMs, &Request::OnDeadline, request.get());
    self->requests.push_back(request);
    request->Read(request);
    return TRUE;
  }
};

void InstanceLock::Request::OnRead(GObject* in, GAsyncResult* result, gpointer held) {
  Ref self = Take(held);
  gssize got = g_input_stream_read_finish(G_INPUT_STREAM(in), result, nullptr);
  if (got <= 0 || !self->owner) return self->End();
  self->line.append(self->buffer, static_cast<size_t>(got));
  if (self->line.find('\n') == std::string::npos && self->line.size() < kRequestSize) return self->Read(self);
  if (self->line != kRequest) return self->End();
  self->owner->raise();
  self->Answer(self);
}

void InstanceLock::Request::OnAnswered(GObject* out, GAsyncResult* result, gpointer held) {
  Ref self = Take(held);
  g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), result, nullptr, nullptr);
  self->End();
}

void InstanceLock::Request::End() {
  if (deadline) g_source_remove(std::exchange(deadline, 0));
  g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
  if (owner) owner->requests.remove_if([this](const Ref& each) { return each.get() == this; });
  owner = nullptr;
}

InstanceLock::InstanceLock(int lock_fd, std::string socket_path)
    : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}

InstanceLock::~InstanceLock() {
  if (listener_) {
    g_socket_service_stop(listener_->service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(listener_->service.get()));
    ::unlink(socket_path_.c_str());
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
  std::string socket_path = SocketPath(folder);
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
  if (listener_ || socket_path_.empty()) return false;
  // Holding the lock, any socket file left here is a crashed client's.
  ::unlink(socket_path_.c_str());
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
