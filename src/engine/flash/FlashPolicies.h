#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/WebOrigin.h"
#include "engine/flash/CrossDomainPolicy.h"

namespace engine {

// The sites' /crossdomain.xml files, read once per run each as the plug-in
// read them: from the site itself (no redirect), and not when the answer's
// X-Permitted-Cross-Domain-Policies says "none". An answer that says
// nothing definite (no connection, a server error, a text that is no
// policy) counts as no policy for the loads waiting on it and is asked for
// again by the next. UI thread only.
class FlashPolicies : public std::enable_shared_from_this<FlashPolicies> {
 public:
  using Ready = std::function<void(const CrossDomainPolicy&)>;

  explicit FlashPolicies(SoupSession* session) : session_(session) {}

  // Calls |ready| with |site|'s policy, reading it first if needed; loads
  // that ask while it is read wait for the same answer.
  void With(const WebOrigin& site, Ready ready);

 private:
  struct Fetch;
  static void OnRead(GObject* session, GAsyncResult* result, gpointer fetch);
  void Settle(const std::string& site, const CrossDomainPolicy& policy, bool keep);

  SoupSession* session_;  // not owned: FlashNet's, which outlives every fetch
  std::map<std::string, CrossDomainPolicy> known_;
  std::map<std::string, std::vector<Ready>> waiting_;
};

}  // namespace engine
