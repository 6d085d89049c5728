/*
 * Decides whether a host is local, first by its text and then, for other names, by resolving it.
 * Literals and localhost names are settled at once; a name already answered comes from a map, and
 * the rest go to GIO's resolver. Each pending lookup shares ownership of that map, so it can store
 * its answer even after the object that asked is gone.
 */
#include "engine/flash/NetworkReach.h"

#include <memory>

namespace engine {
namespace {

// GIO's site-local test covers fec0::/10 for IPv6, not this range. The mask drops the lowest bit,
// so fc and fd both match: 0xfd & 0xfe is 0xfc.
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

struct NetworkReach::Lookup {
  std::shared_ptr<std::map<std::string, bool>> known;
  std::string host;
  std::function<void(bool)> done;
};

void NetworkReach::OnResolved(GObject* resolver, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(data));
  GError* error = nullptr;
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, &error);
  bool local = false;
  for (GList* item = addresses; item; item = item->next) local = local || IsLocalAddress(G_INET_ADDRESS(item->data));
  g_resolver_free_addresses(addresses);
  // A failed or cancelled lookup answers false but is not stored, so a later load asks again.
  if (error) g_error_free(error);
  else (*lookup->known)[lookup->host] = local;
  lookup->done(local);
}

void NetworkReach::ResolvesLocal(const std::string& host, GCancellable* cancellable, std::function<void(bool)> done) {
  // In these three cases |done| runs before this method returns.
  if (IsLocalHost(host)) return done(true);
  if (g_hostname_is_ip_address(host.c_str())) return done(false);
  auto known = known_->find(host);
  if (known != known_->end()) return done(known->second);
  GResolver* resolver = g_resolver_get_default();
  g_resolver_lookup_by_name_async(resolver, host.c_str(), cancellable, &NetworkReach::OnResolved,
                                  new Lookup{known_, host, std::move(done)});
  g_object_unref(resolver);
}

}  // namespace engine
