#include "engine/relay/SocketRelay.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/WebOrigin.h"

namespace engine {
namespace {

constexpr auto kShutdownGrace = std::chrono::seconds(2);
constexpr guint kConnectTimeoutSeconds = 10;

// 128 bits from the kernel's random source, as hex; empty when there is none.
std::string NewSecret() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t count = getrandom(bytes + got, sizeof bytes - got, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::string();
    got += static_cast<size_t>(count);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Takes as long for every wrong guess of the same length; the length itself
// is no secret.
bool SameSecret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < secret.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return difference == 0;
}

bool FromLoopback(SoupServerMessage* message) {
  GSocketAddress* address = soup_server_message_get_remote_address(message);
  if (!address || !G_IS_INET_SOCKET_ADDRESS(address)) return false;
  return g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
}

// A WebSocket handshake has no body; libsoup would read any into memory
// before a handler runs.
bool HasBody(SoupServerMessage* message) {
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  switch (soup_message_headers_get_encoding(headers)) {
    case SOUP_ENCODING_NONE:
      return false;
    case SOUP_ENCODING_CONTENT_LENGTH:
      return soup_message_headers_get_content_length(headers) != 0;
    default:
      return true;
  }
}

// The page's origin, as its browser sent it; empty when there is none. Two
// "Origin" headers come joined by a comma, which is no origin at all.
std::string OriginOf(SoupServerMessage* message) {
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const char* origin = soup_message_headers_get_list(headers, "Origin");
  return origin ? origin : "";
}

// Answers |status| on the connection libsoup gives up, without reading what
// follows the request's head, and drops the connection.
void AnswerAndDrop(SoupServerMessage* message, unsigned status) {
  GIOStream* stream = soup_server_message_steal_connection(message);
  if (!stream) return;
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status) +
                     "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  // A fresh connection's send buffer takes the head whole; a peer that left
  // it full gets no answer.
  GOutputStream* out = g_io_stream_get_output_stream(stream);
  if (G_IS_POLLABLE_OUTPUT_STREAM(out))
    g_pollable_output_stream_write_nonblocking(G_POLLABLE_OUTPUT_STREAM(out), head.data(), head.size(), nullptr,
                                               nullptr);
  g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
}

std::string Describe(const std::vector<SocketEndpoint>& endpoints) {
  std::string text;
  for (const SocketEndpoint& endpoint : endpoints)
    text += (text.empty() ? "" : ", ") + endpoint.host + ":" + std::to_string(endpoint.port);
  return text;
}

}  // namespace

std::unique_ptr<SocketRelay> SocketRelay::Start(std::vector<SocketEndpoint> endpoints, SocketOrigins origins,
                                                Limits limits, Targets targets) {
  if (endpoints.empty() && !targets.enabled) return nullptr;
  std::string secret = NewSecret();
  if (secret.empty()) {
    LogEngine("ERROR", "Socket relay not started: no random source");
    return nullptr;
  }
  limits.buffer_bytes = std::max<size_t>(limits.buffer_bytes, 64 << 10);
  limits.max_message_bytes = std::min(limits.max_message_bytes, limits.buffer_bytes / 2);
  std::unique_ptr<SocketRelay> relay(
      new SocketRelay(std::move(endpoints), std::move(origins), limits, targets, std::move(secret)));
  std::promise<bool> listening;
  std::future<bool> started = listening.get_future();
  relay->thread_ = std::thread(&SocketRelay::Run, relay.get(), &listening);
  if (!started.get()) return nullptr;  // the thread has ended; the destructor joins it
  return relay;
}

std::unique_ptr<SocketRelay> SocketRelay::StartForList(std::string_view endpoints, std::string_view sites,
                                                       Targets targets) {
  SocketEndpointList parsed = ParseSocketEndpoints(endpoints);
  for (const std::string& entry : parsed.rejected)
    LogEngine("WARNING", "Socket relay: skipped the game socket entry \"" + entry + "\"");
  SocketOrigins origins = ParseSocketSites(sites);
  for (const std::string& entry : origins.rejected)
    LogEngine("WARNING", "Socket relay: skipped the site entry \"" + entry + "\"");
  if ((!parsed.endpoints.empty() || targets.enabled) && origins.origins.empty())
    LogEngine("WARNING", "Socket relay: no site may use the game sockets");
  // Servers opened after the release are the platform's pages' to name.
  if (origins.origins.empty()) targets.enabled = false;
  return Start(std::move(parsed.endpoints), std::move(origins), Limits(), targets);
}

SocketRelay::SocketRelay(std::vector<SocketEndpoint> endpoints, SocketOrigins origins, Limits limits,
                         Targets targets, std::string secret)
    : endpoints_(std::move(endpoints)),
      origins_(std::move(origins)),
      limits_(limits),
      targets_(targets),
      secret_(std::move(secret)),
      resolving_(GObjectPtr<GCancellable>::Adopt(g_cancellable_new())),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {}

SocketRelay::~SocketRelay() {
  Stop();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void SocketRelay::Stop() {
  if (!thread_.joinable()) return;
  // Ahead of the sockets: a busy relay always has one ready, and a source of
  // lower priority would wait behind them for good.
  g_main_context_invoke_full(context_, G_PRIORITY_HIGH, &SocketRelay::Quit, loop_, nullptr);
  thread_.join();
}

gboolean SocketRelay::Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

std::vector<SocketProxy> SocketRelay::Proxies() const {
  std::vector<SocketProxy> proxies;
  for (size_t i = 0; i < endpoints_.size(); ++i) {
    proxies.push_back({endpoints_[i].host, endpoints_[i].port,
                       "ws://127.0.0.1:" + std::to_string(port_) + "/" + secret_ + "/" + std::to_string(i)});
  }
  return proxies;
}

std::string SocketRelay::TargetBase() const {
  if (!targets_.enabled) return std::string();
  return "ws://127.0.0.1:" + std::to_string(port_) + "/" + secret_ + "/t/";
}

SocketRelay::Stats SocketRelay::stats() const {
  Stats stats;
  stats.connections = counters_.alive.load();
  stats.tcp_connects = counters_.tcp_connects.load();
  stats.refused = counters_.refused.load();
  stats.peak_buffered = counters_.peak_buffered.load();
  return stats;
}

// ---- Relay thread ----------------------------------------------------------

void SocketRelay::Run(std::promise<bool>* listening) {
  pthread_setname_np(pthread_self(), "kestrune-relay");
  g_main_context_push_thread_default(context_);
  bool ok = Listen();
  listening->set_value(ok);  // Start may return from here on
  if (ok) g_main_loop_run(loop_);
  Shutdown();
  g_main_context_pop_thread_default(context_);
}

bool SocketRelay::Listen() {
  server_ = GObjectPtr<SoupServer>::Adopt(soup_server_new(nullptr, nullptr));
  soup_server_add_early_handler(server_.get(), nullptr, &SocketRelay::CheckRequest, this, nullptr);
  soup_server_add_handler(server_.get(), nullptr, &SocketRelay::HandleRequest, this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    LogEngine("ERROR", std::string("Socket relay not started: ") + error->message);
    g_error_free(error);
    return false;
  }
  GSList* uris = soup_server_get_uris(server_.get());
  if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(&g_uri_unref));
  client_ = GObjectPtr<GSocketClient>::Adopt(g_socket_client_new());
  // Straight to the game server: the desktop's proxy settings are for the web.
  g_socket_client_set_enable_proxy(client_.get(), FALSE);
  g_socket_client_set_timeout(client_.get(), kConnectTimeoutSeconds);
  std::string sites;
  for (const std::string& origin : origins_.origins) sites += (sites.empty() ? "" : ", ") + origin;
  if (targets_.enabled) {
    policy_check_ = std::make_unique<SocketPolicyCheck>(targets_.policy);
    NotePlatformAddresses();
  }
  LogEngine("INFO", "Socket relay on 127.0.0.1:" + std::to_string(port_) + " for " + Describe(endpoints_) +
                        (targets_.enabled ? " and servers whose policy grants it" : "") + "; pages of " +
                        (sites.empty() ? "no site" : sites));
  return port_ > 0;
}

// Servers on private addresses are the platform's own only where its sites
// are on such addresses too (a LAN or a test platform).
void SocketRelay::NotePlatformAddresses() {
  for (const std::string& origin : origins_.origins) {
    std::optional<WebOrigin> site = WebOrigin::Of(origin);
    if (!site) continue;
    const std::string& host = site->host;
    if (GInetAddress* literal = g_inet_address_new_from_string(host.c_str())) {
      if (SocketPolicyCheck::IsPrivate(literal)) policy_check_->AllowPrivateTargets();
      g_object_unref(literal);
    } else if (!host.empty()) {
      g_resolver_lookup_by_name_async(g_resolver_get_default(), host.c_str(), resolving_.get(),
                                      &SocketRelay::OnPlatformResolved, this);
    }
  }
}

void SocketRelay::OnPlatformResolved(GObject* resolver, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, &error);
  // Cancelled: the relay is stopping, its check may be gone.
  bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  bool found = false;
  for (GList* item = addresses; item; item = item->next) found |= SocketPolicyCheck::IsPrivate(G_INET_ADDRESS(item->data));
  g_resolver_free_addresses(addresses);
  auto* relay = static_cast<SocketRelay*>(self);
  if (found && !cancelled && relay->policy_check_) relay->policy_check_->AllowPrivateTargets();
}

void SocketRelay::Shutdown() {
  g_cancellable_cancel(resolving_.get());
  policy_check_.reset();  // handshakes still waiting for a policy are dropped
  std::vector<std::shared_ptr<RelayConnection>> open;
  for (const auto& entry : connections_) open.push_back(entry.second);
  for (const auto& connection : open) connection->Abort();
  open.clear();
  if (server_) soup_server_disconnect(server_.get());
  // Cancelled operations come back through the loop and release their
  // connections.
  auto deadline = std::chrono::steady_clock::now() + kShutdownGrace;
  while (counters_.alive > 0 && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(context_, FALSE)) g_usleep(1000);
  }
  if (counters_.alive > 0)
    LogEngine("WARNING", "Socket relay: " + std::to_string(counters_.alive.load()) + " connections left at shut-down");
  connections_.clear();
  server_.reset();
  client_.reset();
  // What is left to dispatch, but not for ever.
  deadline = std::chrono::steady_clock::now() + kShutdownGrace;
  while (std::chrono::steady_clock::now() < deadline && g_main_context_iteration(context_, FALSE)) {
  }
}

// Runs once the request's head is read, before any of a body: every refusal
// is made here.
void SocketRelay::CheckRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                               gpointer self_pointer) {
  auto* self = static_cast<SocketRelay*>(self_pointer);
  const bool has_body = HasBody(message);
  if (!FromLoopback(message)) return self->Refuse(message, SOUP_STATUS_FORBIDDEN, "not from loopback", has_body);
  if (!self->origins_.Allows(OriginOf(message)))
    return self->Refuse(message, SOUP_STATUS_FORBIDDEN, "not from a page of the platform's sites", has_body);
  const char* reason = nullptr;
  int match = self->MatchPath(path ? path : "", &reason);
  if (match < 0 && match != kTargetPath) return self->Refuse(message, SOUP_STATUS_NOT_FOUND, reason, has_body);
  if (has_body) return self->Refuse(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, "a request with a body", true);
  if (!soup_websocket_server_check_handshake(message, nullptr, nullptr, nullptr, nullptr))
    return self->Refuse(message, SOUP_STATUS_BAD_REQUEST, "not a WebSocket handshake", false);
  if (self->counters_.alive >= self->limits_.max_connections)
    return self->Refuse(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "too many connections", false);
}

// Only requests CheckRequest let through come here: handshakes without a
// body, which libsoup has read whole by now in the same go as their head.
void SocketRelay::HandleRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                gpointer self_pointer) {
  auto* self = static_cast<SocketRelay*>(self_pointer);
  const char* reason = nullptr;
  Target target;
  int index = self->MatchPath(path ? path : "", &reason, &target);
  if (index == kTargetPath) return self->CheckTarget(message, std::move(target));
  if (index < 0) return self->Refuse(message, SOUP_STATUS_NOT_FOUND, reason, false);
  self->Accept(message, index, self->endpoints_[index]);
}

// The handshake waits, paused, for the target's policy; no connection to it
// is made unless the policy grants it.
void SocketRelay::CheckTarget(SoupServerMessage* message, Target target) {
  constexpr int kMostChecking = 64;
  if (checking_ >= kMostChecking)
    return Refuse(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "too many policy checks", false);
  // Dropped with the check when the relay stops first.
  struct Waiting {
    ~Waiting() {
      if (finished) g_signal_handler_disconnect(message.get(), finished);
    }
    GObjectPtr<SoupServerMessage> message;
    gulong finished = 0;
    bool gone = false;
  };
  auto waiting = std::make_shared<Waiting>();
  waiting->message = GObjectPtr<SoupServerMessage>::Retain(message);
  waiting->finished = g_signal_connect_swapped(message, "finished", G_CALLBACK(+[](gpointer gone) {
                                                 *static_cast<bool*>(gone) = true;
                                               }),
                                               &waiting->gone);
  soup_server_message_pause(message);
  ++checking_;
  std::string host = target.host;
  int port = target.port;
  // The check ends before the relay does: Shutdown destroys it first, and
  // a destroyed check runs no callback.
  policy_check_->Check(
      target.host, target.port, target.movie_host,
      [this, waiting, host, port](bool allowed, const std::string& address_or_reason) {
        --checking_;
        SoupServerMessage* message = waiting->message.get();
        g_signal_handler_disconnect(message, std::exchange(waiting->finished, 0));
        if (waiting->gone) return;
        std::string what = host + ":" + std::to_string(port);
        if (allowed) {
          LogEngine("INFO", "Socket relay: the policy of " + what + " grants the movie's host");
          Accept(message, -1, SocketEndpoint{address_or_reason, port});  // it answers the handshake
          return;
        }
        Refuse(message, SOUP_STATUS_FORBIDDEN, ("no socket policy for " + what + ": " + address_or_reason).c_str(),
               false);
        soup_server_message_unpause(message);
      });
}

// "/SECRET/N": the endpoint's index N; "/SECRET/t/PORT/HOST/MOVIE-HOST": a
// server not listed; else -1 with the reason.
int SocketRelay::MatchPath(std::string_view path, const char** reason, Target* target) const {
  *reason = "wrong or missing secret";
  if (path.empty() || path.front() != '/') return -1;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  if (!SameSecret(path.substr(0, slash), secret_)) return -1;
  *reason = "unlisted endpoint";
  if (slash == std::string_view::npos) return -1;
  std::string_view digits = path.substr(slash + 1);
  if (digits.substr(0, 2) == "t/") return MatchTarget(digits.substr(2), reason, target);
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits.front() == '0')) return -1;
  size_t index = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size() || index >= endpoints_.size()) return -1;
  return static_cast<int>(index);
}

// "PORT/HOST/MOVIE-HOST" of a target path.
int SocketRelay::MatchTarget(std::string_view rest, const char** reason, Target* target) const {
  *reason = "not a server's address";
  if (!targets_.enabled) return -1;
  std::vector<std::string> parts;
  for (size_t slash; parts.size() < 2 && (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
    parts.emplace_back(rest.substr(0, slash));
  if (parts.size() != 2 || rest.find('/') != std::string_view::npos) return -1;
  parts.emplace_back(rest);
  int port = 0;
  const std::string& digits = parts[0];
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return -1;
  gchar* host = g_uri_unescape_string(parts[1].c_str(), "/");
  gchar* movie_host = g_uri_unescape_string(parts[2].c_str(), "/");
  bool ok = host && movie_host && SocketPolicyCheck::IsHostName(host) && SocketPolicyCheck::IsHostName(movie_host);
  if (ok && target) *target = Target{host, port, movie_host};
  g_free(host);
  g_free(movie_host);
  return ok ? kTargetPath : -1;
}

void SocketRelay::Refuse(SoupServerMessage* message, unsigned status, const char* reason, bool has_body) {
  ++counters_.refused;
  const char* peer = soup_server_message_get_remote_host(message);
  LogEngine("WARNING", std::string("Socket relay refused a request from ") + (peer ? peer : "an unknown peer") + ": " +
                           reason + " (" + std::to_string(status) + ")");
  if (has_body) return AnswerAndDrop(message, status);
  // Setting a status here keeps the request from its handler.
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
}

void SocketRelay::Accept(SoupServerMessage* message, int endpoint_index, const SocketEndpoint& endpoint) {
  auto connection = std::make_shared<RelayConnection>(
      next_id_++, endpoint_index, endpoint, limits_, counters_,
      [this](RelayConnection* finished) { OnConnectionFinished(finished); });
  connections_[connection.get()] = connection;
  connection->Start(message, client_.get());
}

void SocketRelay::OnConnectionFinished(RelayConnection* connection) {
  connections_.erase(connection);
}

}  // namespace engine
