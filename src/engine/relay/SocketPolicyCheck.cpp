/*
 * Decides whether a movie may reach a server by resolving its name, then judging the policy served
 * on the master port and, if that leaves the matter open, the one on the target port. Control runs
 * Check, Resolved, AfterMaster, AfterPort, with PolicyOf between them handing out a kept policy or
 * starting a Fetch. Fetch chains asynchronous socket operations and reports back through Fetched,
 * which wakes everyone waiting on the same address and port. The maps have no lock, as everything
 * runs on one thread. Cancelled work outlives the check for a while, so its callbacks must test
 * for that before touching the owner.
 */
#include "engine/relay/SocketPolicyCheck.h"

#include <memory>
#include <set>
#include <utility>

#include "engine/EngineLog.h"

namespace engine {
namespace {

constexpr char kRequest[] = "<policy-file-request/>";  // sent with its NUL
// Compared after each read that brought no NUL, so the text can pass 20480 bytes by up to one read
// step before the fetch gives up.
constexpr size_t kLongestPolicy = 20 << 10;
constexpr size_t kReadStep = 4 << 10;

std::string KeyOf(const std::string& address, int port) { return address + " " + std::to_string(port); }

}  // namespace

// One policy request: connect, send the request, read the answer up to its
// NUL (or the end of the stream), all within the timeout. It owns itself
// and ends in Finish; once its check is gone it only winds down.
struct SocketPolicyCheck::Fetch {
  Fetch(SocketPolicyCheck* check, std::string what) : owner(check), key(std::move(what)) {}

  // Null once the check is destroyed; Finish then reports to nobody.
  SocketPolicyCheck* owner;
  std::string key;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  GObjectPtr<GSocketConnection> tcp;
  // Holds a reference of its own; null again once it has fired, which tells Finish there is
  // nothing left to destroy.
  GSource* timeout = nullptr;
  std::string answer;
  char buffer[kReadStep];

  // Fetches that have not finished, for all checks of the thread together, so whoever walks the
  // set has to compare owners.
  static std::set<Fetch*>& Active() {
    // Relay thread only, as every check.
    static thread_local std::set<Fetch*> active;
    return active;
  }

  void Start(GSocketClient* client, GInetAddress* address, int port, std::chrono::milliseconds limit) {
    Active().insert(this);
    timeout = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(timeout, &Fetch::OnTimeout, this, nullptr);
    g_source_attach(timeout, g_main_context_get_thread_default());
    GSocketAddress* target = g_inet_socket_address_new(address, static_cast<guint16>(port));
    g_socket_client_connect_async(client, G_SOCKET_CONNECTABLE(target), cancellable.get(), &Fetch::OnConnected,
                                  this);
    g_object_unref(target);
  }
  // Only cancels. The operation under way still calls back, with an error, and that callback runs
  // Finish; deleting the fetch here would leave the operation with a dangling pointer.
  static gboolean OnTimeout(gpointer self) {
    auto* fetch = static_cast<Fetch*>(self);
    g_cancellable_cancel(fetch->cancellable.get());
    g_source_unref(fetch->timeout);
    fetch->timeout = nullptr;
    return G_SOURCE_REMOVE;
  }
  static void OnConnected(GObject* client, GAsyncResult* result, gpointer self) {
    auto* fetch = static_cast<Fetch*>(self);
    GSocketConnection* tcp = g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, nullptr);
    if (!tcp) return fetch->Finish();
    fetch->tcp = GObjectPtr<GSocketConnection>::Adopt(tcp);
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(tcp));
    // sizeof counts the terminating zero: 22 characters and the NUL make 23 bytes.
    g_output_stream_write_all_async(out, kRequest, sizeof kRequest, G_PRIORITY_DEFAULT, fetch->cancellable.get(),
                                    &Fetch::OnWritten, fetch);
  }
  static void OnWritten(GObject* out, GAsyncResult* result, gpointer self) {
    auto* fetch = static_cast<Fetch*>(self);
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), result, nullptr, nullptr)) return fetch->Finish();
    fetch->Read();
  }
  // One read at a time, into a member buffer that has to stay alive until OnRead runs.
  void Read() {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(tcp.get()));
    g_input_stream_read_async(in, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancellable.get(), &Fetch::OnRead, this);
  }
  static void OnRead(GObject* in, GAsyncResult* result, gpointer self) {
    auto* fetch = static_cast<Fetch*>(self);
    gssize count = g_input_stream_read_finish(G_INPUT_STREAM(in), result, nullptr);
    if (count < 0) return fetch->Finish(false);
    std::string_view part(fetch->buffer, static_cast<size_t>(count));
    size_t nul = part.find('\0');
    // Without a NUL, nul is npos and the whole part is kept; with one, "ab", NUL, "c" adds just
    // "ab".
    fetch->answer += part.substr(0, nul);
    // A stream that ends without a NUL counts as answered too, even after zero bytes, so its
    // outcome is kept and the server is not asked again.
    if (count == 0 || nul != std::string_view::npos) return fetch->Finish(true);
    if (fetch->answer.size() > kLongestPolicy) return fetch->Finish(false);
    fetch->Read();
  }
  // The one place a fetch is deleted, so callers must return at once. No operation may be pending
  // by then.
  void Finish(bool answered = false) {
    Active().erase(this);
    if (timeout) {
      g_source_destroy(timeout);
      g_source_unref(timeout);
    }
    if (tcp) g_io_stream_close(G_IO_STREAM(tcp.get()), nullptr, nullptr);
    Policy policy;
    if (answered) {
      SocketPolicy parsed = SocketPolicy::Parse(answer);
      if (parsed.valid()) policy = std::move(parsed);
    }
    // The key passed by reference is a member of this object, so the deletion has to come after
    // the call.
    if (owner) owner->Fetched(key, policy, answered);
    delete this;
  }
};

// A name being resolved; its check may be gone when the answer comes.
struct ResolveRequest {
  SocketPolicyCheck* owner;
  GObjectPtr<GCancellable> cancellable;
  int port;
  std::string movie_host;
  SocketPolicyCheck::Done done;
};

SocketPolicyCheck::SocketPolicyCheck(Options options)
    : options_(options),
      cancellable_(GObjectPtr<GCancellable>::Adopt(g_cancellable_new())),
      client_(GObjectPtr<GSocketClient>::Adopt(g_socket_client_new())) {
  // Straight to the game server, as the relay's own connections.
  g_socket_client_set_enable_proxy(client_.get(), FALSE);
}

// Cancelling does not wait: callbacks still arrive later through the main context. Lookups notice
// by their cancellable, fetches by their cleared owner.
SocketPolicyCheck::~SocketPolicyCheck() {
  g_cancellable_cancel(cancellable_.get());
  for (Fetch* fetch : Fetch::Active()) {
    if (fetch->owner != this) continue;
    fetch->owner = nullptr;
    g_cancellable_cancel(fetch->cancellable.get());
  }
}

bool SocketPolicyCheck::IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  // Literals are accepted before the character test, which would turn down the colons of an IPv6
  // address such as "::1".
  if (g_hostname_is_ip_address(host.c_str())) return true;
  for (char c : host)
    if (!g_ascii_isalnum(c) && c != '-' && c != '.' && c != '_') return false;
  return host.front() != '.' && host.front() != '-';
}

bool SocketPolicyCheck::IsUnusable(GInetAddress* address) {
  return g_inet_address_get_is_any(address) || g_inet_address_get_is_multicast(address);
}

bool SocketPolicyCheck::IsPrivate(GInetAddress* address) {
  if (g_inet_address_get_is_loopback(address) || g_inet_address_get_is_link_local(address) ||
      g_inet_address_get_is_site_local(address))
    return true;
  // Unique local IPv6 addresses (fc00::/7), which GIO counts as neither.
  const guint8* bytes = g_inet_address_to_bytes(address);
  // The mask drops the lowest bit, so 0xfc and 0xfd both match. The family test keeps out IPv4
  // addresses that start with 252, which is 0xfc as well.
  return g_inet_address_get_family(address) == G_SOCKET_FAMILY_IPV6 && (bytes[0] & 0xfe) == 0xfc;
}

// The callback may run before this returns: for a malformed host or port, a refused literal, or
// policies already kept.
void SocketPolicyCheck::Check(const std::string& host, int port, const std::string& movie_host, Done done) {
  if (!IsHostName(host) || port < 1 || port > 65535) return done(false, "not a host and port");
  if (GInetAddress* literal = g_inet_address_new_from_string(host.c_str())) {
    Resolved(literal, port, movie_host, std::move(done));
    g_object_unref(literal);
    return;
  }
  auto* request = new ResolveRequest{this, cancellable_, port, movie_host, std::move(done)};
  g_resolver_lookup_by_name_async(g_resolver_get_default(), host.c_str(), cancellable_.get(),
                                  &SocketPolicyCheck::OnResolved, request);
}

void SocketPolicyCheck::OnResolved(GObject* resolver, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ResolveRequest> request(static_cast<ResolveRequest*>(data));
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, nullptr);
  // Tested through the request's own pointer before owner is used, since owner may dangle by now.
  if (g_cancellable_is_cancelled(request->cancellable.get())) {
    g_resolver_free_addresses(addresses);
    return;  // the check is gone
  }
  if (!addresses) return request->done(false, "the name does not resolve");
  // The first address only: the policy and the connection go to the same.
  request->owner->Resolved(G_INET_ADDRESS(addresses->data), request->port, request->movie_host,
                           std::move(request->done));
  g_resolver_free_addresses(addresses);
}

void SocketPolicyCheck::Resolved(GInetAddress* address, int port, const std::string& movie_host, Done done) {
  if (IsUnusable(address)) return done(false, "no address to connect to");
  if (IsPrivate(address) && !options_.private_targets) return done(false, "a private address");
  gchar* text = g_inet_address_to_string(address);
  Target target{text, port, movie_host, std::move(done)};
  g_free(text);
  // Copied first because the lambda moves target away, and the order in which arguments are
  // evaluated is not fixed.
  std::string address_text = target.address;
  PolicyOf(address_text, options_.master_port,
           [this, target = std::move(target)](const Policy& master) mutable { AfterMaster(std::move(target), master); });
}

// With master port 843 and target port 9000, a master policy that grants 9000 ends the check. One
// that does not, but has site control kAll, leads on to port 9000, and so does a missing policy.
void SocketPolicyCheck::AfterMaster(Target target, const Policy& master) {
  if (master) {
    if (master->site_control() == SocketPolicy::SiteControl::kNone)
      return target.done(false, "the master policy permits no policy");
    if (master->Allows(target.movie_host, target.port, options_.master_port))
      return target.done(true, target.address);
    if (master->site_control() == SocketPolicy::SiteControl::kMasterOnly)
      return target.done(false, "the master policy does not grant it and permits no other");
  }
  // The target port is the master port, so the policy just judged was the only one to ask for.
  if (target.port == options_.master_port) return target.done(false, "no policy grants it");
  std::string address = target.address;
  int port = target.port;
  PolicyOf(address, port, [this, target = std::move(target)](const Policy& policy) { AfterPort(target, policy); });
}

void SocketPolicyCheck::AfterPort(const Target& target, const Policy& policy) {
  if (policy && policy->Allows(target.movie_host, target.port, target.port)) return target.done(true, target.address);
  target.done(false, policy ? "the policy does not grant it" : "no policy grants it");
}

void SocketPolicyCheck::PolicyOf(const std::string& address, int port, std::function<void(const Policy&)> then) {
  std::string key = KeyOf(address, port);
  // A kept entry may be empty, meaning the server answered without a valid policy; that is reused
  // as well.
  if (auto kept = policies_.find(key); kept != policies_.end()) return then(kept->second);
  std::vector<std::function<void(const Policy&)>>& waiting = waiting_[key];
  waiting.push_back(std::move(then));
  // The first caller for a key starts the fetch; later ones just join its list.
  if (waiting.size() > 1) return;  // asked already
  if (!MayRequest()) {
    LogEngine("WARNING", "Socket relay: too many policy requests; none sent to " + address);
    // Moved out before the erase, because waiting refers to the map entry that the erase destroys.
    std::vector<std::function<void(const Policy&)>> all = std::move(waiting);
    waiting_.erase(key);
    for (auto& wait : all) wait(std::nullopt);
    return;
  }
  GInetAddress* target = g_inet_address_new_from_string(address.c_str());
  auto* fetch = new Fetch(this, key);
  fetch->Start(client_.get(), target, port, options_.timeout);
  g_object_unref(target);
}

// A sliding window over the last minute: with a limit of 30, the 31st request is turned down until
// the oldest is more than a minute old. Refused requests are not recorded and do not prolong the
// wait.
bool SocketPolicyCheck::MayRequest() {
  auto now = std::chrono::steady_clock::now();
  while (!requests_.empty() && now - requests_.front() > std::chrono::minutes(1)) requests_.pop_front();
  if (static_cast<int>(requests_.size()) >= options_.requests_per_minute) return false;
  requests_.push_back(now);
  return true;
}

void SocketPolicyCheck::Fetched(const std::string& key, const Policy& policy, bool answered) {
  // A server that did not answer may yet; one that answered has said it.
  if (answered) policies_[key] = policy;
  // The list leaves the map before any callback runs, so one that calls PolicyOf again cannot grow
  // the vector being walked.
  std::vector<std::function<void(const Policy&)>> all = std::move(waiting_[key]);
  waiting_.erase(key);
  for (auto& then : all) then(policy);
}

}  // namespace engine
