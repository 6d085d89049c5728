/*
 * Serves test pages over HTTP from the test's own process and counts the requests for each path.
 * The constructor starts listening and works out the base address, AddPage fills the table, and
 * Handle answers from it whenever the main context runs. Handler and test share the tables without
 * a lock, so both belong on the thread that runs that context.
 */
#pragma once

#include <libsoup/soup.h>

#include <map>
#include <string>

namespace testing_support {

// A loopback HTTP server on the default GLib main context, serving fixed
// pages by path. Runs while the test's loop runs; answers 404 for the rest.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_ = soup_server_new(nullptr, nullptr);
    // A null path makes this the handler for all paths. It receives this as its data, which is why
    // the class cannot be copied.
    soup_server_add_handler(server_, nullptr, &LoopbackServer::Handle, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free port, so the real address has to be read back from the
    // server below.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    if (error)
      g_error_free(error);
    GSList* uris = soup_server_get_uris(server_);
    if (uris) {
      char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
      base_ = text;
      g_free(text);
    }
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (!base_.empty() && base_.back() == '/')
      base_.pop_back();
  }
  ~LoopbackServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void AddPage(const std::string& path, std::string html) { pages_[path] = std::move(html); }
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const { return base_ + path; }
  int Hits(const std::string& path) const {
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  static void Handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self_ptr) {
    auto* self = static_cast<LoopbackServer*>(self_ptr);
    // Counted before the lookup, so requests answered with 404 are included in Hits.
    self->hits_[path]++;
    auto it = self->pages_.find(path);
    if (it == self->pages_.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, 200, nullptr);
    // The body is copied, so the page may be replaced while the response is still being sent.
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, it->second.data(),
                                     it->second.size());
  }

  SoupServer* server_ = nullptr;
  std::string base_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, int> hits_;
};

}  // namespace testing_support
