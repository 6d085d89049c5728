#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// Whether a host lies on the player's own machine or network: loopback,
// private (RFC 1918, IPv6 unique local), link-local and unspecified
// addresses, and "localhost". A page on the internet must not reach such
// hosts through the engine: a router's or a camera's pages answer whoever
// asks from inside.
class NetworkReach {
 public:
  // For a host as written in an address ("127.0.0.1", "::1", "localhost");
  // a name that is no address literal is not local by its text.
  static bool IsLocalHost(const std::string& host);
  static bool IsLocalAddress(GInetAddress* address);

  // Calls |done| with whether |host| is local or any of the addresses it
  // resolves to is (false when it does not resolve: the load then fails by
  // itself). A name's answer is kept for the run: each load would otherwise
  // wait for a lookup. UI thread.
  void ResolvesLocal(const std::string& host, GCancellable* cancellable, std::function<void(bool)> done);

 private:
  struct Lookup;
  static void OnResolved(GObject* resolver, GAsyncResult* result, gpointer lookup);

  std::shared_ptr<std::map<std::string, bool>> known_ = std::make_shared<std::map<std::string, bool>>();
};

}  // namespace engine
