#pragma once

#include <string>
#include <vector>

namespace engine {

// A site's /crossdomain.xml as the Flash plug-in read it: which other sites'
// movies may read its data. Pure; no network.
class CrossDomainPolicy {
 public:
  // Reads |text|. A text that is no well-formed policy allows nobody.
  static CrossDomainPolicy Parse(const std::string& text);

  // Whether the text was a well-formed policy.
  bool well_formed() const { return well_formed_; }

  // Whether a movie of |origin_host| ("example.com", "127.0.0.1") may read
  // the site's data. |origin_secure| and |site_secure|: whether the movie's
  // and the site's addresses are HTTPS; an HTTPS site lets HTTP movies in
  // only where an entry says secure="false".
  bool Allows(const std::string& origin_host, bool origin_secure, bool site_secure) const;
  // Whether such a movie may send the request header |name| to the site
  // (<allow-http-request-headers-from headers="SOAPAction, X-*">).
  bool AllowsHeader(const std::string& origin_host, bool origin_secure, bool site_secure,
                    const std::string& name) const;

 private:
  struct Entry {
    std::string domain;  // "*", "*.example.com" or a host, lower case
    bool secure = true;
    std::vector<std::string> headers;  // lower case; "x-*" takes every name it starts
  };
  static bool DomainMatches(const std::string& pattern, const std::string& host);
  static const Entry* Find(const std::vector<Entry>& entries, const std::string& origin_host, bool origin_secure,
                           bool site_secure);

  std::vector<Entry> entries_;
  std::vector<Entry> header_entries_;
  bool well_formed_ = false;
  bool none_ = false;  // <site-control permitted-cross-domain-policies="none">
};

}  // namespace engine
