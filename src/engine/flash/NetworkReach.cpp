#include "engine/flash/NetworkReach.h"

#include <memory>

namespace engine {
namespace {

bool IsUniqueLocal(GInetAddress* address) {
  if (g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV6) return false;
  const guint8* bytes = g_inet_address_to_bytes(address);
  return (bytes[0] & 0xfe) == 0xfc;  // fc00::/7
}

// ::ffff:a.b.c.d stands for the IPv4 address a.b.c.d.
GInetAddress* MappedIpv4(GInetAddress* address) {
  if (g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV6) return nullptr;
  const guint8* bytes = g_inet_address_to_bytes(address);
  static const guint8 kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  for (int i = 0; i < 12; ++i)
    if (bytes[i] != kPrefix[i]) return nullptr;
  return g_inet_address_new_from_bytes(bytes + 12, G_SOCKET_FAMILY_IPV4);
}

void OnResolved(GObject* resolver, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, nullptr);
  bool local = false;
  for (GList* item = addresses; item; item = item->next) local = local || NetworkReach::IsLocalAddress(G_INET_ADDRESS(item->data));
  g_resolver_free_addresses(addresses);
  (*done)(local);
}

}  // namespace

bool NetworkReach::IsLocalAddress(GInetAddress* address) {
  if (GInetAddress* mapped = MappedIpv4(address)) {
    bool local = IsLocalAddress(mapped);
    g_object_unref(mapped);
    return local;
  }
  return g_inet_address_get_is_loopback(address) || g_inet_address_get_is_site_local(address) ||
         g_inet_address_get_is_link_local(address) || g_inet_address_get_is_any(address) || IsUniqueLocal(address);
}

bool NetworkReach::IsLocalHost(const std::string& host) {
  std::string name = host;
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (name == "localhost" || (name.size() > 10 && name.compare(name.size() - 10, 10, ".localhost") == 0)) return true;
  GInetAddress* address = g_inet_address_new_from_string(name.c_str());
  if (!address) return false;
  bool local = IsLocalAddress(address);
  g_object_unref(address);
  return local;
}

void NetworkReach::ResolvesLocal(const std::string& host, GCancellable* cancellable, std::function<void(bool)> done) {
  if (IsLocalHost(host)) return done(true);
  if (g_hostname_is_ip_address(host.c_str())) return done(false);
  GResolver* resolver = g_resolver_get_default();
  g_resolver_lookup_by_name_async(resolver, host.c_str(), cancellable, &OnResolved,
                                  new std::function<void(bool)>(std::move(done)));
  g_object_unref(resolver);
}

}  // namespace engine
