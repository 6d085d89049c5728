#pragma once

#include <gio/gio.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/webkit/GObjectPtr.h"
#include "engine/relay/SocketPolicy.h"

namespace engine {

// Flash Player's socket policy check, for game servers the client does not
// list: may a movie from a given host open a socket to host:port? The name
// is resolved once and that address serves the policy requests and, when
// the answer is yes, the connection. "<policy-file-request/>" goes to the
// master port (843) first, then, unless that policy settles it, to the
// target port, each given a few seconds. What each address and port
// answered is kept for the run; requests beyond a rate are not sent (and
// count as no policy). Private, loopback and link-local addresses are refused unless
// the platform's own hosts are on such addresses. Relay thread only: every
// callback runs on the thread-default main context of the thread that made
// the check.
class SocketPolicyCheck {
 public:
  struct Options {
    int master_port = 843;
    std::chrono::milliseconds timeout{3000};  // for each policy request
    int requests_per_minute = 30;
    bool private_targets = false;  // the platform's own hosts are on private addresses
  };
  // |allowed| with the address to connect to, else the reason.
  using Done = std::function<void(bool allowed, const std::string& address_or_reason)>;

  explicit SocketPolicyCheck(Options options);
  // Cancels what is under way; no Done runs afterwards.
  ~SocketPolicyCheck();
  SocketPolicyCheck(const SocketPolicyCheck&) = delete;
  SocketPolicyCheck& operator=(const SocketPolicyCheck&) = delete;

  void Check(const std::string& host, int port, const std::string& movie_host, Done done);
  // Once the platform's own hosts are known to be on private addresses.
  void AllowPrivateTargets() { options_.private_targets = true; }

  // Whether |address| is loopback, private (RFC 1918, unique local) or
  // link-local, or no address to connect to at all (any, multicast).
  static bool IsPrivate(GInetAddress* address);
  static bool IsUnusable(GInetAddress* address);
  // Whether |host| is an address literal or a plausible DNS name.
  static bool IsHostName(const std::string& host);

 private:
  struct Target {
    std::string address;
    int port;
    std::string movie_host;
    Done done;
  };
  struct Fetch;
  using Policy = std::optional<SocketPolicy>;  // nothing: no valid policy answered

  static void OnResolved(GObject* resolver, GAsyncResult* result, gpointer request);
  void Resolved(GInetAddress* address, int port, const std::string& movie_host, Done done);
  void AfterMaster(Target target, const Policy& master);
  void AfterPort(const Target& target, const Policy& policy);
  // Runs |then| with the policy |address| serves on |port|: kept, or asked.
  void PolicyOf(const std::string& address, int port, std::function<void(const Policy&)> then);
  bool MayRequest();
  void Fetched(const std::string& key, const Policy& policy, bool answered);

  Options options_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GSocketClient> client_;
  std::map<std::string, Policy> policies_;  // "address port" -> what it served
  std::map<std::string, std::vector<std::function<void(const Policy&)>>> waiting_;
  std::deque<std::chrono::steady_clock::time_point> requests_;
};

}  // namespace engine
