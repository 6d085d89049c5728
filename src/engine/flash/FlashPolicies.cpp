/*
 * Hands out each site's cross-domain policy, fetching the file over the session when no kept
 * answer exists. With answers from the kept policies or queues the callback, and the first
 * callback queued for a site starts the fetch. OnRead turns the reply into a policy and decides
 * whether it is final; Settle then keeps it if so and releases the queue. A failed or refused
 * fetch yields a default-made policy, so the waiting callbacks run either way.
 */
#include "engine/flash/FlashPolicies.h"

#include "engine/EngineLog.h"
#include "engine/webkit/GObjectPtr.h"

namespace engine {
namespace {

// A policy file is a few hundred bytes; a site that sends megabytes sends
// no policy.
constexpr gsize kMaxPolicySize = 256 * 1024;

bool Forbids(SoupMessage* message) {
  const char* permitted =
      soup_message_headers_get_list(soup_message_get_response_headers(message), "X-Permitted-Cross-Domain-Policies");
  if (!permitted) return false;
  std::string value = permitted;
  return value.find("none") != std::string::npos;  // "none" and "none-this-response"
}

}  // namespace

struct FlashPolicies::Fetch {
  std::shared_ptr<FlashPolicies> owner;
  GObjectPtr<SoupMessage> message;
  std::string site;
};

void FlashPolicies::With(const WebOrigin& site, Ready ready) {
  std::string key = site.WithPort();
  auto known = known_.find(key);
  if (known != known_.end()) return ready(known->second);
  std::vector<Ready>& waiting = waiting_[key];
  waiting.push_back(std::move(ready));
  // An earlier entry means a fetch for this site is under way, and its Settle will run this
  // callback too.
  if (waiting.size() > 1) return;
  std::string address = site.ToString() + "/crossdomain.xml";
  auto message = GObjectPtr<SoupMessage>::Adopt(soup_message_new("GET", address.c_str()));
  // An address libsoup cannot parse would fail the same way again, so the default policy is kept.
  if (!message) return Settle(key, CrossDomainPolicy(), true);
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  SoupMessage* raw = message.get();
  // The shared reference keeps this object alive until OnRead is done, so it must be owned by a
  // shared_ptr.
  auto* fetch = new Fetch{shared_from_this(), std::move(message), key};
  soup_session_send_and_read_async(session_, raw, G_PRIORITY_DEFAULT, nullptr, &FlashPolicies::OnRead, fetch);
}

void FlashPolicies::OnRead(GObject* session, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Fetch> fetch(static_cast<Fetch*>(data));
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
  guint status = soup_message_get_status(fetch->message.get());
  CrossDomainPolicy policy;
  bool keep = false;
  if (!body) {
    LogEngine("WARNING", "No policy file from " + fetch->site + ": " + error->message);
    g_error_free(error);
  } else if (status == SOUP_STATUS_OK && !Forbids(fetch->message.get()) && g_bytes_get_size(body) <= kMaxPolicySize) {
    policy = CrossDomainPolicy::Parse(
        std::string(static_cast<const char*>(g_bytes_get_data(body, nullptr)), g_bytes_get_size(body)));
    keep = policy.well_formed();
  } else {
    // The site's definite answer: it has no policy for anyone (404, a
    // redirect, "none"). A server error may be gone on the next load.
    keep = status < 500;
  }
  if (body) g_bytes_unref(body);
  fetch->owner->Settle(fetch->site, policy, keep);
}

void FlashPolicies::Settle(const std::string& site, const CrossDomainPolicy& policy, bool keep) {
  if (keep) known_.insert_or_assign(site, policy);
  // The queue is taken out and erased before the callbacks run: one that calls With for the same
  // site gets the kept policy or starts a new fetch, instead of growing the list being walked.
  std::vector<Ready> waiting = std::move(waiting_[site]);
  waiting_.erase(site);
  for (Ready& ready : waiting) ready(policy);
}

}  // namespace engine
