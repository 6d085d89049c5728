#pragma once

#include <libsoup/soup.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/webkit/GObjectPtr.h"
#include "engine/relay/RelayConnection.h"
#include "engine/relay/SocketEndpoints.h"
#include "engine/relay/SocketPolicyCheck.h"
#include "engine/relay/SocketOrigins.h"

namespace engine {

// Game servers not listed, reached after their policy check.
struct SocketTargets {
  bool enabled = false;
  SocketPolicyCheck::Options policy;  // its private_targets is decided by the relay
};

// The socket relay: lets pages (the Flash emulator's Socket and XMLSocket)
// reach the listed game servers over TCP. A WebSocket server on 127.0.0.1,
// on a port the system picks, serves one path per listed endpoint,
// "/SECRET/N", where SECRET is 128 random bits (hex) drawn at start-up. Each
// accepted WebSocket gets a TCP connection to its endpoint and the bytes of
// binary (and text) messages are relayed both ways (RelayConnection).
//
// It is no open proxy. Refused before any TCP connection is made, with the
// reason in the engine log (never the secret): a peer not on loopback or a
// page whose "Origin" is not one of the platform's sites (403), a wrong or
// missing secret or an unlisted endpoint (404), a request with a body (413),
// a request that is not a WebSocket handshake (400), one connection too many
// (503). Every refusal is made once the request's head is read: a body is
// never read, its connection is dropped.
//
// Game servers opened after the release: with |targets| on, "/SECRET/t/PORT/
// HOST/MOVIE-HOST" (host names percent-encoded) reaches HOST:PORT for a
// movie from MOVIE-HOST once the server's socket policy grants it
// (SocketPolicyCheck), as Flash Player asked before it connected; the
// connection then goes to the address the policy came from. Refused
// otherwise (403), as a malformed target is (404).
//
// The server and every connection run on a thread of the relay's own
// ("kestrune-relay"), with its own GMainContext, so that busy sockets never
// hold up the UI thread.
// Start, Stop, Proxies and stats may be called from any other thread.
class SocketRelay {
 public:
  using Limits = RelayLimits;
  struct Stats {
    int connections = 0;        // alive now
    uint64_t tcp_connects = 0;  // connections to endpoints begun, in all
    uint64_t refused = 0;       // requests refused, in all
    size_t peak_buffered = 0;   // most one connection held in one direction, as flow control counts it
  };

  using Targets = SocketTargets;

  // Pages of |origins| may reach |endpoints|, and with |targets| enabled
  // others. Null when there is nothing to reach or the server cannot start.
  static std::unique_ptr<SocketRelay> Start(std::vector<SocketEndpoint> endpoints, SocketOrigins origins,
                                            Limits limits = Limits(), Targets targets = Targets());
  // Reads a "host:port,..." list of endpoints (ParseSocketEndpoints) and a
  // "host[:port],..." list of the sites whose pages may use them
  // (ParseSocketSites), logs what it skips and starts a relay for the rest:
  // null when no endpoint is left.
  static std::unique_ptr<SocketRelay> StartForList(std::string_view endpoints, std::string_view sites,
                                                   Targets targets = Targets());
  // Stop().
  ~SocketRelay();
  SocketRelay(const SocketRelay&) = delete;
  SocketRelay& operator=(const SocketRelay&) = delete;

  // Closes every connection (a WebSocket close 1001 where one is open),
  // stops listening and joins the relay thread. Idempotent.
  void Stop();

  // One entry per endpoint, in list order.
  std::vector<SocketProxy> Proxies() const;
  // "ws://127.0.0.1:PORT/SECRET/t/" when servers not listed may be reached
  // (append "PORT/HOST/MOVIE-HOST"), else empty.
  std::string TargetBase() const;
  // The origins whose pages may connect.
  const std::vector<std::string>& origins() const { return origins_.origins; }
  Stats stats() const;
  const Limits& limits() const { return limits_; }

 private:
  SocketRelay(std::vector<SocketEndpoint> endpoints, SocketOrigins origins, Limits limits, Targets targets,
              std::string secret);

  // A server not listed, as its path names it.
  struct Target {
    std::string host;
    int port = 0;
    std::string movie_host;
  };
  static constexpr int kTargetPath = -2;

  // Relay thread.
  void Run(std::promise<bool>* listening);
  bool Listen();
  void Shutdown();
  static void CheckRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                           gpointer self);
  static void HandleRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                            gpointer self);
  // An endpoint's index, kTargetPath (with |target| filled when given), or
  // -1 and the reason.
  int MatchPath(std::string_view path, const char** reason, Target* target = nullptr) const;
  int MatchTarget(std::string_view rest, const char** reason, Target* target) const;
  void CheckTarget(SoupServerMessage* message, Target target);
  void NotePlatformAddresses();
  static void OnPlatformResolved(GObject* resolver, GAsyncResult* result, gpointer self);
  void Refuse(SoupServerMessage* message, unsigned status, const char* reason, bool has_body);
  void Accept(SoupServerMessage* message, int endpoint_index, const SocketEndpoint& endpoint);
  void OnConnectionFinished(RelayConnection* connection);
  static gboolean Quit(gpointer loop);

  const std::vector<SocketEndpoint> endpoints_;
  const SocketOrigins origins_;
  const Limits limits_;
  const Targets targets_;
  const std::string secret_;
  int port_ = 0;  // written before Start returns
  RelayCounters counters_;
  GObjectPtr<GCancellable> resolving_;  // the platform hosts' names
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;

  // Relay thread only.
  GObjectPtr<SoupServer> server_;
  GObjectPtr<GSocketClient> client_;
  std::map<RelayConnection*, std::shared_ptr<RelayConnection>> connections_;
  int next_id_ = 1;
  std::unique_ptr<SocketPolicyCheck> policy_check_;
  bool platform_private_ = false;  // a platform host is on a private address
  int checking_ = 0;               // handshakes waiting for their policy check
};

}  // namespace engine
