#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A socket policy file as Flash Player read it: what a game server answers
// to "<policy-file-request/>", from port 843 (the host's master policy) or
// from the port a movie connects to. Pure.
class SocketPolicy {
 public:
  // What the master policy lets other ports' policies do.
  enum class SiteControl { kAll, kMasterOnly, kNone };

  // The policy in |text| (the answer up to its NUL). Not valid when it is
  // no <cross-domain-policy> document.
  static SocketPolicy Parse(std::string_view text);

  bool valid() const { return valid_; }
  SiteControl site_control() const { return site_control_; }

  // Whether a movie from |movie_host| may connect to |port|, by a policy
  // served from |served_from|: an allow-access-from whose domain matches the
  // host ("*", "*.example.com", the exact name or address) and whose to-ports
  // name the port ("*", lists, ranges). A policy from a port of 1024 or more
  // grants only such ports. Never for a "none" site control.
  bool Allows(std::string_view movie_host, int port, int served_from) const;

 private:
  struct Entry {
    std::string domain;  // lower case
    std::string ports;   // to-ports as written
  };
  static bool DomainMatches(std::string_view pattern, std::string_view host);
  static bool PortsMatch(std::string_view ports, int port);

  bool valid_ = false;
  SiteControl site_control_ = SiteControl::kAll;
  std::vector<Entry> entries_;

  friend struct SocketPolicyParse;
};

}  // namespace engine
