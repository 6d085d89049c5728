/*
 * Runs a real browser engine under GLib for tests. Pages come from an in-process HTTP server,
 * browsers live in a GTK window made for each test, and a recording client appends what the engine
 * reports to its vectors. Nothing here waits by sleeping: each wait iterates the default main
 * context, which is also where the page server answers, so a test that blocks without iterating it
 * gets no pages. Helpers that await an event note a vector's size before acting and look only past
 * it. The engine and server start once and outlive the single tests.
 */
#include "EngineFixture.h"

#include <glib/gstdio.h>

#include <algorithm>

#include "TestMessages.h"
#include "platform/PrivateDisplay.h"

namespace test {

// Browser windows of these tests take real clicks and keys: they get an X
// server of their own, where no other test program's windows cover them.
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDisplay);

// The condition is tested before the first iteration, so one that already holds returns without
// dispatching anything. Each iteration may block until a source is ready, and the 20 ms ticker
// bounds that sleep. Once the guard has fired the result is false, even if the condition came true
// in the same iteration.
bool RunUntil(const std::function<bool()>& done, int seconds) {
  bool timed_out = false;
  guint guard = g_timeout_add_seconds(
      seconds, [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  // Re-checks now and then, for state nothing signals (files on disk).
  guint ticker = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(ticker);
  // A guard that fired has already removed itself by returning G_SOURCE_REMOVE, and removing its
  // id again would make GLib complain. The ticker never ends by itself, so it is removed in either
  // case.
  if (!timed_out) g_source_remove(guard);
  EXPECT_FALSE(timed_out) << "the awaited event did not come";
  return !timed_out;
}

void Pump(std::chrono::milliseconds duration) {
  bool done = false;
  // The callback writes to a local variable. That holds because the loop below cannot end before
  // the callback has run, and it runs only once.
  g_timeout_add(static_cast<guint>(duration.count()), [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

PageServer::PageServer() : server_(soup_server_new(nullptr, nullptr)) {
  // A null path registers the handler for all paths, so Serve does the routing itself.
  soup_server_add_handler(server_, nullptr, &PageServer::Serve, this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system choose a free port, so the base address has to be read back from the
  // server afterwards.
  soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  EXPECT_EQ(error, nullptr);
  GSList* uris = soup_server_get_uris(server_);
  char* base = g_uri_to_string(static_cast<GUri*>(uris->data));
  base_ = base;
  if (!base_.empty() && base_.back() == '/') base_.pop_back();
  g_free(base);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

PageServer::~PageServer() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void PageServer::Add(const std::string& path, const std::string& html, int status, const char* type) {
  pages_[path] = Page{html, status, type};
}

void PageServer::Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  auto* server = static_cast<PageServer*>(self);
  // Tested before the maps, so a page or handler registered for "/slow" is never reached.
  if (std::string(path) == "/slow") {
    // Never answered: a page that is still loading.
    soup_server_message_pause(message);
    server->held_.push_back(message);
    return;
  }
  // Handlers come before pages: a path present in both maps is answered by its handler.
  auto handler = server->handlers_.find(path);
  if (handler != server->handlers_.end()) return handler->second(message);
  auto found = server->pages_.find(path);
  if (found == server->pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "missing", 7);
    return;
  }
  soup_server_message_set_status(message, found->second.status, nullptr);
  // A page added with status 302 and body "/b" is sent with "Location: /b"; the same text also
  // goes out as the response body.
  if (found->second.status >= 300 && found->second.status < 400)
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                 found->second.body.c_str());
  soup_server_message_set_response(message, found->second.type.c_str(), SOUP_MEMORY_COPY,
                                   found->second.body.data(), found->second.body.size());
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  events.push_back("created");
  created.push_back(browser);
  ++alive;
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  events.push_back("closed");
  --alive;
}

bool RecordingClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                    const CefString&, cef_window_open_disposition_t, bool, const CefPopupFeatures&,
                                    CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                                    CefRefPtr<CefDictionaryValue>&, bool*) {
  // Returning true cancels the popup, so no further browser appears and only its address is kept.
  popups.push_back(target_url.ToString());
  return true;
}

void RecordingClient::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_transition_type_t) {
  events.push_back(frame->IsMain() ? "start" : "sub-start");
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  events.push_back(frame->IsMain() ? "end" : "sub-end");
  load_ends.emplace_back(frame->IsMain() ? "main" : "sub", status);
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int code, const CefString&,
                                  const CefString&) {
  load_errors.push_back(code);
}

bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool,
                                     bool) {
  std::string url = request->GetURL().ToString();
  navigations.push_back(url);
  // The empty test is needed because find() with an empty string matches at 0, which would cancel
  // every navigation. Cancelled addresses are recorded as well.
  return !cancel_containing.empty() && url.find(cancel_containing) != std::string::npos;
}

bool RecordingClient::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId,
                                               CefRefPtr<CefProcessMessage> message) {
  // Both vectors grow together, so one index gives a message and its frame. They are filled before
  // on_message runs, which can therefore already count the current message.
  messages.push_back(message);
  message_frames.push_back(frame);
  if (on_message) on_message(frame, message);
  return true;
}

size_t RecordingClient::CountMessages(const std::string& name) const {
  return std::count_if(messages.begin(), messages.end(),
                       [&](const auto& message) { return message->GetName().ToString() == name; });
}

PageServer* EngineTest::server_ = nullptr;

void EngineTest::SetUpTestSuite() {
  StartEngine(nullptr);
}

void EngineTest::StartEngine(CefRefPtr<CefApp> app, const std::function<void(CefSettings&)>& adjust) {
  // The server pointer doubles as the "already started" mark: a later call returns here, and its
  // app and adjust are ignored.
  if (server_) return;
  server_ = new PageServer();
  char* data = g_dir_make_tmp("engine-test-XXXXXX", nullptr);
  CefSettings settings{};
  settings.size = sizeof settings;
  settings.no_sandbox = 1;
  // The test module, not the client's, runs in the web processes.
  settings.runtime_dir_path = KESTRUNE_ENGINE_TEST_RUNTIME_DIR;
  cache_path_ = std::string(data) + "/CefLocalStorage";
  settings.cache_path = cache_path_;
  settings.log_file = std::string(data) + "/cef.log";
  g_free(data);
  // Runs last, so it can override any setting made above; cache_path_ keeps the value set here
  // regardless.
  if (adjust) adjust(settings);
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app, nullptr));
}

void EngineTest::TearDownTestSuite() {
  CefShutdown();
  delete std::exchange(server_, nullptr);
}

std::string EngineTest::cache_path_;

void EngineTest::SetUp() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 640, 480);
  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_widget_show_all(window_);
  client_ = new RecordingClient();
}

void EngineTest::TearDown() {
  // A test that destroys the window itself must set window_ to null, or it would be destroyed
  // twice.
  if (window_) gtk_widget_destroy(window_);
  // Every browser of the test has closed before the next one starts.
  if (client_->alive > 0) RunUntil([&] { return client_->alive == 0; });
}

CefRefPtr<CefBrowser> EngineTest::CreateBrowser(const std::string& url) {
  CefWindowInfo info;
  info.SetAsChild(fixed_, CefRect(0, 0, 400, 300));
  size_t before = client_->created.size();
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client_, url, CefBrowserSettings(), nullptr, nullptr));
  // Reported later, never from inside CreateBrowser.
  EXPECT_EQ(client_->created.size(), before);
  RunUntil([&] { return client_->created.size() > before; });
  return client_->created.back();
}

void EngineTest::LoadAndWait(CefRefPtr<CefBrowser> browser, const std::string& url) {
  // Load ends of earlier pages stay in the vector. With two entries already there, the scan starts
  // at index 2 and passes over "sub" entries until a "main" one arrives.
  size_t before = client_->load_ends.size();
  browser->GetMainFrame()->LoadURL(url);
  RunUntil([&] {
    for (size_t i = before; i < client_->load_ends.size(); ++i)
      if (client_->load_ends[i].first == "main") return true;
    return false;
  });
}

// Only sends the code and returns without a result. A test has to wait for a visible effect, such
// as a title or a message.
void EngineTest::Eval(CefRefPtr<CefBrowser> browser, const std::string& code) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kEval);
  message->GetArgumentList()->SetString(0, code);
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
}

bool EngineTest::WaitForTitle(const std::string& title) {
  // Searches all titles since the test began, so one that was already seen succeeds at once. Use a
  // new title for each step.
  return RunUntil([&] { return std::find(client_->titles.begin(), client_->titles.end(), title) != client_->titles.end(); });
}

}  // namespace test
