// The Flash emulator's loads as the plug-in made them through the browser:
// real movies of the demo's writer in real WebKit views, against loopback
// sites that record what reaches them.
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"
#include "engine/flash/FlashNetSession.h"
#include "engine/flash/FlashTestSupport.h"
#include "engine/flash/NetworkReach.h"

namespace {

using test::FlashApp;
using test::ReadFile;

const char* kFlash = "application/x-shockwave-flash";


std::string MoviePage(const std::string& movie, const std::string& flash_vars) {
  return "<!doctype html><html><body style='margin:0'>"
         "<object type='application/x-shockwave-flash' data='" + movie + "' width='100' height='100'>"
         "<param name='allowScriptAccess' value='always'><param name='FlashVars' value='" + flash_vars + "'></object>"
         "<script>window.kestruneFlashReady = () => {};"
         "window.kestruneData = (text) => { document.title = 'data:' + text; };</script></body></html>";
}

std::string Policy(const std::string& inside) {
  return "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n" + inside + "</cross-domain-policy>\n";
}

std::string Text(SoupServerMessage* message, const char* header) {
  const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(message), header);
  return value ? value : "-";
}

void Reply(SoupServerMessage* message, const std::string& text, int status = 200, const char* type = "text/plain") {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, text.data(), text.size());
}

// A site that tells what reached it.
void AddEchoes(test::PageServer& site) {
  site.Handle("/body", [](SoupServerMessage* message) {
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    Reply(message, std::string(soup_server_message_get_method(message)) + ":" + std::string(body->data, body->length));
  });
  site.Handle("/cookie", [](SoupServerMessage* message) { Reply(message, "cookie:" + Text(message, "Cookie")); });
  site.Handle("/query", [](SoupServerMessage* message) {
    const char* query = g_uri_get_query(soup_server_message_get_uri(message));
    Reply(message, std::string("query:") + (query ? query : "-"));
  });
  site.Handle("/headers", [](SoupServerMessage* message) {
    Reply(message, "x-game:" + Text(message, "X-Game") + " x-other:" + Text(message, "X-Other") +
                       " referer:" + Text(message, "Referer"));
  });
}

// A site that answers every request with its request line, and a policy
// that lets everyone read it. Its own threads read: the client runs on this
// thread.
class RawSite {
 public:
  RawSite() : service_(g_threaded_socket_service_new(2)) {
    port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
    g_signal_connect(service_, "run", G_CALLBACK(&RawSite::OnIncoming), nullptr);
  }
  ~RawSite() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  static gboolean OnIncoming(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer) {
    GDataInputStream* in = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    gchar* line = g_data_input_stream_read_line(in, nullptr, nullptr, nullptr);
    std::string request = line ? line : "";
    g_free(line);
    if (!request.empty() && request.back() == '\r') request.pop_back();
    while ((line = g_data_input_stream_read_line(in, nullptr, nullptr, nullptr)) && *line && *line != '\r') g_free(line);
    g_free(line);
    bool policy = request.find("/crossdomain.xml") != std::string::npos;
    std::string body = policy ? Policy("<allow-access-from domain=\"*\"/>") : "line:" + request;
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), answer.data(), answer.size(),
                              nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(in);
    return TRUE;
  }

  GSocketService* service_;
  guint16 port_ = 0;
};

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

class FlashNetTest : public test::EngineTest {
 public:
  static void SetUpTestSuite() {
    StartEngine(new FlashApp(), [](CefSettings& settings) {
      test::MakePlatform(settings, *server_);
    });
    std::string folder = test::MakeMovies();
    ASSERT_FALSE(folder.empty());
    for (const char* name :
         {"data.swf", "post.swf", "address.swf", "link.swf", "link-post.swf", "kestrune.swf", "image.png"})
      movies_[name] = ReadFile(folder + "/" + name);
    for (const char* name : {"data.swf", "post.swf", "address.swf", "link.swf", "link-post.swf"})
      server_->Add(std::string("/") + name, movies_[name], 200, kFlash);
    AddEchoes(*server_);
    // Another port of the page's host: another origin, the same site for
    // cookies. Its policy lets everyone read, and send the header X-Game.
    other_ = new test::PageServer();
    AddEchoes(*other_);
    other_->Add("/crossdomain.xml",
                Policy("<allow-access-from domain=\"*\"/>\n"
                       "<allow-http-request-headers-from domain=\"*\" headers=\"X-Game\"/>\n"),
                200, "text/xml");
    for (const char* name : {"address.swf", "kestrune.swf"}) other_->Add(std::string("/") + name, movies_[name], 200, kFlash);
    other_->Add("/moved.swf", other_->Url("/kestrune.swf"), 302);
    other_->Add("/to-body", server_->Url("/body"), 307);
  }
  static void TearDownTestSuite() {
    delete std::exchange(other_, nullptr);
    EngineTest::TearDownTestSuite();
  }

 protected:
  // Loads |movie| of the page's site with |flash_vars| and waits for what
  // it passes to kestruneData.
  void ExpectData(CefRefPtr<CefBrowser> browser, const std::string& movie, const std::string& flash_vars,
                  const std::string& data) {
    std::string page = "/page-" + std::to_string(++pages_) + ".html";
    server_->Add(page, MoviePage(movie, flash_vars));
    client_->titles.clear();
    LoadAndWait(browser, server_->Url(page));
    EXPECT_TRUE(WaitForTitle("data:" + data)) << ::testing::PrintToString(client_->titles);
  }
  // Runs |script| (an expression giving a promise of a string) in the main
  // frame; its value becomes the title.
  bool ScriptGives(CefRefPtr<CefBrowser> browser, const std::string& script, const std::string& value) {
    client_->titles.clear();
    Eval(browser, "(" + script + ").then((v) => { document.title = 'value:' + v; }, "
                  "(e) => { document.title = 'value:failed'; });");
    bool given = WaitForTitle("value:" + value);
    EXPECT_TRUE(given) << script << "\n" << ::testing::PrintToString(client_->titles);
    return given;
  }
  static std::string SchemeLoad(const std::string& url) {
    gchar* escaped = g_uri_escape_string(url.c_str(), nullptr, FALSE);
    std::string load = std::string("kestrune-flash-net://load/?url=") + escaped;
    g_free(escaped);
    return load;
  }

  static std::map<std::string, std::string> movies_;
  static test::PageServer* other_;
  int pages_ = 0;
};

std::map<std::string, std::string> FlashNetTest::movies_;
test::PageServer* FlashNetTest::other_ = nullptr;

// What a movie sends arrives as it sent it, at its own site (the browser's
// fetch) and at another (the client's), through a redirect too.
TEST_F(FlashNetTest, MoviesPostsArriveWholeAtEverySite) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  struct Case {
    const char* what;
    std::string url;
    const char* vars;
    const char* arrives;
  } cases[] = {
      {"own site, nothing", server_->Url("/body"), "", "POST:"},
      {"own site, variables", server_->Url("/body"), "a=x%2520y", "POST:a=x+y"},
      {"other site, nothing", other_->Url("/body"), "", "POST:"},
      {"other site, variables", other_->Url("/body"), "a=1", "POST:a=1"},
      {"307 to the page's site", other_->Url("/to-body"), "a=2", "POST:a=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectData(browser, "/post.swf", "dataUrl=" + c.url + "&postVars=" + c.vars, c.arrives);
  }
}

// The page's scripts may ask the scheme too: a body in the address, the
// movie's own headers as the site's policy allows them, a bare "%". A body
// of its own (WebKit crashes reading a Blob's) is refused, and the client
// lives on.
TEST_F(FlashNetTest, SchemeTakesBodiesInItsAddressAndOnlyTheHeadersAPolicyAllows) {
  server_->Add("/scripts.html", MoviePage("/data.swf", "dataUrl=/query"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/scripts.html"));
  ASSERT_TRUE(WaitForTitle("data:query:-"));
  std::string body = SchemeLoad(other_->Url("/body"));
  ScriptGives(browser, "fetch('" + body + "', {method: 'POST', body: new Blob(['x'])}).then((r) => 'status ' + r.status)",
              "failed");
  ScriptGives(browser, "fetch('" + body + "&method=POST').then((r) => r.text())", "POST:");
  ScriptGives(browser,
              "fetch('" + body + "&method=POST&body=' + encodeURIComponent(btoa('a\\x00\\xffb')))"
              ".then((r) => r.arrayBuffer()).then((b) => Array.from(new Uint8Array(b)).join(','))",
              "80,79,83,84,58,97,0,255,98");
  ScriptGives(browser,
              "fetch('" + SchemeLoad(other_->Url("/headers")) +
                  "', {headers: {'X-Game': 'g', 'X-Other': 'o'}}).then((r) => r.text())",
              "x-game:g x-other:- referer:" + server_->Url("/"));
  // The request goes out as written (libsoup's server would refuse such a
  // request line; browsers' servers take it).
  RawSite raw;
  ScriptGives(browser, "fetch('" + SchemeLoad(raw.Url("/query?x=%&y=1")) + "').then((r) => r.text())",
              "line:GET /query?x=%&y=1 HTTP/1.1");
}

// The login's cookie goes with every load of its site, HttpOnly or not,
// and what a load's answer sets is the pages' cookie from then on.
TEST_F(FlashNetTest, LoadsCarryAndKeepThePagesCookies) {
  server_->Handle("/login", [](SoupServerMessage* message) {
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                "session=s1; Path=/; HttpOnly");
    Reply(message, "<title>logged in</title>", 200, "text/html");
  });
  other_->Handle("/give", [](SoupServerMessage* message) {
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie", "given=g1; Path=/");
    Reply(message, "given");
  });
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/login"));
  ExpectData(browser, "/data.swf", "dataUrl=" + server_->Url("/cookie"), "cookie:session=s1");
  ExpectData(browser, "/data.swf", "dataUrl=" + other_->Url("/cookie"), "cookie:session=s1");
  ExpectData(browser, "/data.swf", "dataUrl=" + other_->Url("/give"), "given");
  ExpectData(browser, "/data.swf", "dataUrl=" + server_->Url("/cookie"), "cookie:session=s1; given=g1");
}

// A policy file is read as the plug-in read one: with a byte order mark,
// and again after it could not be read.
TEST_F(FlashNetTest, PolicyFilesAreReadAsThePluginReadThem) {
  test::PageServer bom, flaky;
  AddEchoes(bom);
  AddEchoes(flaky);
  bom.Add("/crossdomain.xml", "\xEF\xBB\xBF" + Policy("<allow-access-from domain=\"*\"/>"), 200, "text/xml");
  int asked = 0;
  flaky.Handle("/crossdomain.xml", [&asked](SoupServerMessage* message) {
    if (++asked == 1) return Reply(message, "busy", 503);
    Reply(message, Policy("<allow-access-from domain=\"127.0.0.1\"/>"), 200, "text/xml");
  });
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  ExpectData(browser, "/data.swf", "dataUrl=" + bom.Url("/query"), "query:-");
  ExpectData(browser, "/data.swf", "dataUrl=" + flaky.Url("/query"), "undefined");
  ExpectData(browser, "/data.swf", "dataUrl=" + flaky.Url("/query"), "query:-");
}

// A movie sees the address it came from, after a redirect the final one,
// and so does a movie it loads from another site.
TEST_F(FlashNetTest, MoviesSeeTheirOwnAddresses) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  ExpectData(browser, "/address.swf", "clipUrl=" + other_->Url("/moved.swf"), "url:" + server_->Url("/address.swf"));
  EXPECT_TRUE(WaitForTitle("data:clip:" + other_->Url("/kestrune.swf"))) << ::testing::PrintToString(client_->titles);
  // Relative addresses are the page's, as the plug-in had them.
  ExpectData(browser, other_->Url("/address.swf"), "clipUrl=" + other_->Url("/kestrune.swf"),
             "url:" + other_->Url("/address.swf"));
  EXPECT_TRUE(WaitForTitle("data:clip:" + other_->Url("/kestrune.swf"))) << ::testing::PrintToString(client_->titles);
}

// Movies of another site come from the cache while fresh, and a stale one
// is asked for again with its validator.
TEST_F(FlashNetTest, OtherSitesMoviesAreCached) {
  test::PageServer cdn;
  std::vector<std::string> asked;
  std::string movie = movies_["address.swf"];
  cdn.Handle("/fresh.swf", [&](SoupServerMessage* message) {
    asked.push_back("fresh");
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Cache-Control", "max-age=3600");
    Reply(message, movie, 200, kFlash);
  });
  cdn.Handle("/stale.swf", [&](SoupServerMessage* message) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_append(headers, "Cache-Control", "max-age=0");
    soup_message_headers_append(headers, "ETag", "\"v1\"");
    if (Text(message, "If-None-Match") == "\"v1\"") {
      asked.push_back("stale:304");
      return soup_server_message_set_status(message, 304, nullptr);
    }
    asked.push_back("stale:200");
    Reply(message, movie, 200, kFlash);
  });
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  for (int run = 0; run < 2; ++run) {
    ExpectData(browser, cdn.Url("/fresh.swf"), "", "url:" + cdn.Url("/fresh.swf"));
    ExpectData(browser, cdn.Url("/stale.swf"), "", "url:" + cdn.Url("/stale.swf"));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"fresh", "stale:200", "stale:304"}));
}

// An advertisement's frame inside the platform's page is no platform frame:
// it can neither read another address through the scheme nor show a page
// of its own under it.
TEST_F(FlashNetTest, OtherFramesGetNothingFromTheScheme) {
  test::PageServer ads, camera;
  camera.Add("/snapshot.png", movies_["image.png"], 200, "image/png");
  ads.Add("/ad.html",
          "<script>"
          "fetch('" + SchemeLoad(camera.Url("/snapshot.png")) + "').then((r) => r.status, () => 'failed')"
          ".then((v) => parent.postMessage('read:' + v, '*'));"
          "</script>");
  ads.Add("/away.html", "<script>location = '" + SchemeLoad(ads.Url("/mine.html")) +
                            "'; setTimeout(() => parent.postMessage('stayed:' + location.href, '*'), 1500);</script>");
  server_->Add("/with-ad.html",
               "<script>addEventListener('message', (e) => { document.title = e.data; });</script>"
               "<iframe src='" + ads.Url("/ad.html") + "'></iframe><iframe src='" + ads.Url("/away.html") + "'></iframe>");
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/with-ad.html"));
  EXPECT_TRUE(WaitForTitle("read:failed")) << ::testing::PrintToString(client_->titles);
  EXPECT_TRUE(WaitForTitle("stayed:" + ads.Url("/away.html"))) << ::testing::PrintToString(client_->titles);
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_->Url("/with-ad.html"));
}

// A movie's link opens in its own frame, a POST with its variables.
TEST_F(FlashNetTest, MovieLinksNavigateTheirOwnFrame) {
  server_->Add("/landed.html", "<script>parent.document.title = 'landed:' + location.search;</script>");
  server_->Handle("/posted", [](SoupServerMessage* message) {
    // The movie's variables go along, its FlashVars among them.
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    bool posted = std::string(body->data, body->length).find("posted=yes") != std::string::npos;
    Reply(message, std::string("<script>parent.document.title = 'posted:") + soup_server_message_get_method(message) +
                       (posted ? " posted=yes" : " nothing") + "';</script>",
          200, "text/html");
  });
  server_->Add("/link-get.html", MoviePage("/link.swf", "linkUrl=/landed.html%3Fvia%3Dget"));
  server_->Add("/link-post.html", MoviePage("/link-post.swf", "linkUrl=/posted"));
  for (const char* frame : {"/link-get.html", "/link-post.html"}) {
    server_->Add(std::string("/outer") + frame, std::string("<iframe src='") + frame + "'></iframe>");
  }
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/outer/link-get.html"));
  EXPECT_TRUE(WaitForTitle("landed:?via=get")) << ::testing::PrintToString(client_->titles);
  LoadAndWait(browser, server_->Url("/outer/link-post.html"));
  EXPECT_TRUE(WaitForTitle("posted:POST posted=yes")) << ::testing::PrintToString(client_->titles);
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_->Url("/outer/link-post.html"));
}

// An answer larger than any movie streams through the client: its memory
// stays where it was.
TEST_F(FlashNetTest, LargeAnswersStreamThrough) {
  constexpr size_t kChunk = 1 << 20, kChunks = 512;
  static const std::string chunk(kChunk, 'x');
  other_->Handle("/huge", [](SoupServerMessage* message) {
    soup_server_message_set_status(message, 200, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(headers, "application/octet-stream", nullptr);
    auto* sent = new size_t(0);
    auto write = [](SoupServerMessage* m, gpointer count) {
      auto* n = static_cast<size_t*>(count);
      SoupMessageBody* body = soup_server_message_get_response_body(m);
      // Once complete, the body says so once: the end's own chunk is written
      // too.
      size_t written = (*n)++;
      if (written < kChunks) soup_message_body_append(body, SOUP_MEMORY_STATIC, chunk.data(), chunk.size());
      else if (written == kChunks) soup_message_body_complete(body);
    };
    g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(+write), sent,
                          [](gpointer count, GClosure*) { delete static_cast<size_t*>(count); }, G_CONNECT_DEFAULT);
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    write(message, sent);
  });
  server_->Add("/huge.html", MoviePage("/data.swf", "dataUrl=/query"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/huge.html"));
  long before = ResidentKiB();
  ScriptGives(browser,
              "fetch('" + SchemeLoad(other_->Url("/huge")) + "').then(async (r) => {"
              "  const reader = r.body.getReader(); let n = 0;"
              "  for (;;) { const c = await reader.read(); if (c.done) return n; n += c.value.length; } })",
              std::to_string(kChunk * kChunks));
  EXPECT_LT(ResidentKiB() - before, 128 * 1024) << "KiB before: " << before;
}

// |url|'s body through |session|.
std::string Get(SoupSession* session, const std::string& url) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  GBytes* body = nullptr;
  soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, nullptr,
                                   [](GObject* s, GAsyncResult* r, gpointer out) {
                                     *static_cast<GBytes**>(out) = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
                                   }, &body);
  EXPECT_TRUE(test::RunUntil([&] { return body != nullptr; }));
  std::string text = body ? std::string(static_cast<const char*>(g_bytes_get_data(body, nullptr)), g_bytes_get_size(body)) : "";
  if (body) g_bytes_unref(body);
  g_object_unref(message);
  return text;
}

// The cache outlives the engine, even one that was killed: a new session in
// the same folder answers a fresh answer of the last without asking, and
// asks again for a stale one with its validator.
TEST(FlashNetSessionTest, TheCacheOutlivesTheSession) {
  test::PageServer site;
  std::vector<std::string> asked;
  site.Handle("/fresh", [&asked](SoupServerMessage* message) {
    asked.push_back("fresh");
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Cache-Control", "max-age=3600");
    Reply(message, "fresh");
  });
  site.Handle("/stale", [&asked](SoupServerMessage* message) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_append(headers, "Cache-Control", "max-age=0");
    soup_message_headers_append(headers, "ETag", "\"v1\"");
    soup_message_headers_append(headers, "Last-Modified", "Mon, 01 Jun 2026 00:00:00 GMT");
    bool known = Text(message, "If-None-Match") == "\"v1\"";
    asked.push_back(known ? "stale:304" : "stale:200");
    if (known) return soup_server_message_set_status(message, 304, nullptr);
    Reply(message, "stale");
  });
  char* dir = g_dir_make_tmp("flash-cache-XXXXXX", nullptr);
  std::string folder = dir;
  g_free(dir);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  for (int start = 0; start < 2; ++start) {
    auto session = std::make_unique<engine::FlashNetSession>(context, folder);
    EXPECT_EQ(Get(session->session(), site.Url("/fresh")), "fresh");
    EXPECT_EQ(Get(session->session(), site.Url("/stale")), "stale");
    // What a killed client leaves: the files as they are a moment after the
    // loads, no clean shutdown.
    test::Pump(std::chrono::milliseconds(2500));
    std::string copy = folder + "-copy-" + std::to_string(start);
    ASSERT_EQ(std::system(("cp -r '" + folder + "' '" + copy + "'").c_str()), 0);
    session.reset();
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mv '" + copy + "' '" + folder + "'").c_str()), 0);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"fresh", "stale:200", "stale:304"}));
  g_object_unref(context);
}

// Without a desktop's session bus, the proxy the environment names carries
// the loads.
TEST(FlashNetSessionTest, LoadsGoThroughTheEnvironmentsProxy) {
  test::PageServer proxy;
  proxy.Handle("/proxied", [](SoupServerMessage* message) { Reply(message, "via proxy for " + Text(message, "Host")); });
  std::string bus = g_getenv("DBUS_SESSION_BUS_ADDRESS") ? g_getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  g_setenv("http_proxy", proxy.Url("").c_str(), TRUE);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  {
    engine::FlashNetSession session(context, std::string());
    EXPECT_EQ(Get(session.session(), "http://game.invalid/proxied"), "via proxy for game.invalid");
  }
  g_unsetenv("http_proxy");
  if (!bus.empty()) g_setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), TRUE);
  g_object_unref(context);
}

TEST(NetworkReachTest, ThePlayersOwnNetworkIsLocal) {
  struct Case {
    const char* host;
    bool local;
  } cases[] = {
      {"127.0.0.1", true},   {"127.8.9.10", true},    {"::1", true},         {"[::1]", true},
      {"localhost", true},   {"a.localhost", true},   {"10.1.2.3", true},    {"172.16.0.1", true},
      {"192.168.1.1", true}, {"169.254.169.254", true}, {"fe80::1", true},   {"fd00::5", true},
      {"0.0.0.0", true},     {"::ffff:192.168.0.1", true}, {"8.8.8.8", false}, {"172.32.0.1", false},
      {"2001:db8::1", false}, {"example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::NetworkReach::IsLocalHost(c.host), c.local) << c.host;
}

TEST(FlashNetSessionTest, SitesAreRegistrableDomains) {
  EXPECT_TRUE(engine::FlashNetSession::SameSite("s1.game.example.com", "www.example.com"));
  EXPECT_TRUE(engine::FlashNetSession::SameSite("a.b.co.uk", "b.co.uk"));
  EXPECT_FALSE(engine::FlashNetSession::SameSite("a.co.uk", "b.co.uk"));
  EXPECT_TRUE(engine::FlashNetSession::SameSite("127.0.0.1", "127.0.0.1"));
  EXPECT_FALSE(engine::FlashNetSession::SameSite("127.0.0.1", "localhost"));
}

}  // namespace
