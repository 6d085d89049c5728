// The engine started with the client's switches, in real WebKit views: Flash
// content plays through the emulator from the Flash folder, and browsers
// sharing a web process keep their own settings.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"
#include "engine/webkit/WebViewBrowser.h"
#include "engine/flash/FlashTestSupport.h"

namespace {

using test::FlashApp;
using test::ReadFile;




std::string MoviePage(const std::string& movie) {
  return "<!doctype html><html><body style='margin:0;background:#000'>"
         "<object id='movie' type='application/x-shockwave-flash' data='" + movie + "' width='400' height='250'>"
         "<param name='allowScriptAccess' value='always'></object>"
         "<script>window.kestruneFlashReady = function (what) { document.title = 'ready:' + what; };</script>"
         "</body></html>";
}

class FlashTest : public test::EngineTest {
 public:
  static void SetUpTestSuite() {
    // Game sockets for the pages of the page server's own origin only.
    StartEngine(new FlashApp(/*per_site=*/true), [](CefSettings& settings) {
      settings.game_socket_endpoints = "127.0.0.1:9";
      test::MakePlatform(settings, *server_);
    });
    std::string movies = test::MakeMovies();
    ASSERT_FALSE(movies.empty());
    std::string swf = ReadFile(movies + "/kestrune.swf");
    ASSERT_GT(swf.size(), 100u);
    const char* kFlash = "application/x-shockwave-flash";
    server_->Add("/kestrune.swf", swf, 200, kFlash);
    server_->Add("/truncated.swf", swf.substr(0, swf.size() * 2 / 5), 200, kFlash);
    server_->Add("/corrupt.swf", "CWS\x0a\xff\xff\x00\x00" + std::string(4000, '\x5a'), 200, kFlash);
    server_->Add("/notflash.swf", "<html>not a movie</html>", 200, kFlash);
    // An <embed> a script adds after the page has loaded.
    server_->Add("/later.html",
                 "<!doctype html><html><body style='margin:0'><script>"
                 "addEventListener('load', () => setTimeout(() => {"
                 "  document.body.insertAdjacentHTML('beforeend', \"<embed type='application/x-shockwave-flash' "
                 "src='/kestrune.swf' width='400' height='250' allowScriptAccess='always'>\");"
                 "}, 200));</script></body></html>");
    // A page without Flash, asking what Flash-detection scripts ask.
    server_->Add("/plain.html",
                 "<!doctype html><html><body><p>no movie</p><script>"
                 "addEventListener('load', () => {"
                 "  const plugin = navigator.plugins['Shockwave Flash'];"
                 "  const type = navigator.mimeTypes['application/x-shockwave-flash'];"
                 "  document.title = 'plain:' + typeof RufflePlayer.newest + ':' + (plugin && plugin.filename) + ':' +"
                 "      (type && type.enabledPlugin === plugin) + ':' + navigator.plugins.length;"
                 "});</script></body></html>");
    // A detection script in the manner of SWFObject: the page writes its
    // movie only after finding the plug-in.
    server_->Add("/detect.html",
                 "<!doctype html><html><body style='margin:0'><div id='slot'></div><script>"
                 "window.kestruneFlashReady = (what) => { document.title = 'ready:' + what; };"
                 "const type = navigator.mimeTypes['application/x-shockwave-flash'];"
                 "if (type && type.enabledPlugin && navigator.plugins['Shockwave Flash'].description)"
                 "  document.getElementById('slot').innerHTML = \"<object id='movie' "
                 "type='application/x-shockwave-flash' data='/kestrune.swf' width='400' height='250'>"
                 "<param name='allowScriptAccess' value='always'></object>\";"
                 "else document.title = 'no plug-in';"
                 "</script></body></html>");
    // The page keeps its movie element from DOMContentLoaded on, and talks
    // to it through that reference only. It has wrapped XMLHttpRequest (as
    // analytics scripts do), badly.
    server_->Add("/kept.html",
                 "<!doctype html><html><body style='margin:0;background:#000'>"
                 "<script>XMLHttpRequest.prototype.open = () => { throw new Error('wrapped'); };</script>"
                 "<object id='movie' type='application/x-shockwave-flash' data='/kestrune.swf' width='400' "
                 "height='250'><param name='allowScriptAccess' value='always'></object><script>"
                 "document.addEventListener('DOMContentLoaded', () => { window.kept = document.getElementById('movie'); });"
                 "window.kestruneFlashReady = (what) => { document.title = 'ready:' + what; };"
                 "</script></body></html>");
    for (const char* name : {"kestrune", "truncated", "corrupt", "notflash"})
      server_->Add(std::string("/") + name + ".html", MoviePage(std::string("/") + name + ".swf"));
  }

 protected:
  // The colour on screen at (x, y) of the host window.
  guint32 PixelAt(int x, int y) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gtk_widget_get_window(window_), x, y, 1, 1);
    if (!pixbuf) return 0;
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    guint32 rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    g_object_unref(pixbuf);
    return rgb;
  }
  static bool Near(guint32 a, guint32 b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 12) return false;
    return true;
  }
  // Proves the page still runs scripts and answers.
  void ExpectPageAlive(CefRefPtr<CefBrowser> browser, const std::string& mark) {
    Eval(browser, "document.title = '" + mark + "';");
    EXPECT_TRUE(WaitForTitle(mark));
  }
};

TEST_F(FlashTest, MovieIsDrawnInItsElementAndTalksToThePageBothWays) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/kestrune.html"));
  // The movie's first frame calls the page.
  ASSERT_TRUE(WaitForTitle("ready:frame1"));
  // Scaled into the 400 x 250 element: the sky (#2E86DE) fills the upper
  // part, the ground (#27AE60) the lower.
  const guint32 kSky = 0x2E86DE, kGround = 0x27AE60;
  EXPECT_TRUE(test::RunUntil([&] { return Near(PixelAt(20, 20), kSky) && Near(PixelAt(250, 240), kGround); }))
      << std::hex << PixelAt(20, 20) << " " << PixelAt(250, 240);
  // Below the element the page's own black shows: the movie stays inside.
  EXPECT_TRUE(Near(PixelAt(200, 280), 0x000000)) << std::hex << PixelAt(200, 280);
  // The page calls a callback the movie registered.
  Eval(browser, "document.title = 'answer:' + document.getElementById('movie').kestrunePing('x');");
  EXPECT_TRUE(WaitForTitle("answer:pong:x"));
}

// Frames without Flash content never load the emulator, yet detection
// scripts find the plug-in, and pages that hold on to their movie element or
// write it after detecting the plug-in talk to the movie.
TEST_F(FlashTest, TheEmulatorComesOnlyWithFlashContent) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/plain.html"));
  // The emulator's public interface is absent; the plug-in entries are
  // those the emulator itself would install, beside the engine's own.
  const std::string kExpected = "plain:undefined:ruffle.js:true:";
  ASSERT_TRUE(test::RunUntil([&] { return !client_->titles.empty() && client_->titles.back().rfind("plain:", 0) == 0; }));
  EXPECT_EQ(client_->titles.back().substr(0, kExpected.size()), kExpected);

  client_->titles.clear();
  LoadAndWait(browser, server_->Url("/detect.html"));
  EXPECT_TRUE(WaitForTitle("ready:frame1")) << ::testing::PrintToString(client_->titles);

  client_->titles.clear();
  LoadAndWait(browser, server_->Url("/kept.html"));
  ASSERT_TRUE(WaitForTitle("ready:frame1"));
  Eval(browser, "let reply; try { reply = kept.kestrunePing('k'); } catch (e) { reply = e; }"
                "document.title = 'kept:' + kept.localName + ':' + (kept === document.getElementById('movie')) + ':' + reply;");
  EXPECT_TRUE(WaitForTitle("kept:ruffle-object:true:pong:k")) << ::testing::PrintToString(client_->titles);
}

TEST_F(FlashTest, EmbedsAddedLaterByScriptPlayToo) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/later.html"));
  EXPECT_TRUE(test::RunUntil([&] { return Near(PixelAt(20, 20), 0x2E86DE); }, 40)) << std::hex << PixelAt(20, 20);
}

TEST_F(FlashTest, BrokenMoviesLeaveThePageAlive) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  for (const char* name : {"truncated", "corrupt", "notflash"}) {
    SCOPED_TRACE(name);
    LoadAndWait(browser, server_->Url(std::string("/") + name + ".html"));
    test::Pump(std::chrono::milliseconds(3000));  // time for the emulator to fail on it
    ExpectPageAlive(browser, std::string("alive-") + name);
  }
}

TEST_F(FlashTest, RuntimeSchemeAnswersGetForItsFilesOnly) {
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/kestrune.html"));
  Eval(browser, R"JS(
    (async () => {
      const base = 'kestrune-flash://runtime/';
      const probe = async (path, method) => {
        try {
          const r = await fetch(base + path, {method});
          return r.status + (r.ok ? '(' + r.headers.get('content-type') + ')' : '');
        } catch (e) { return 'failed'; }
      };
      const results = [
        await probe('ruffle.js', 'GET'),
        await probe('LICENSE_MIT', 'GET'),
        await probe('ruffle.js', 'POST'),
        await probe('..%2fPepperFlash%2fruffle.js', 'GET'),
        await probe('%2e%2e%2f%2e%2e%2fkestrune', 'GET'),
        await probe('', 'GET'),
      ];
      document.title = 'probe:' + results.join(' ');
    })();
  )JS");
  EXPECT_TRUE(WaitForTitle(
      "probe:200(text/javascript) 200(application/octet-stream) 405 404 404 404"))
      << ::testing::PrintToString(client_->titles);
}

// The socket configuration holds the relay's secret: frames of other origins
// inside a platform page (advertisements) must not get it, another port of
// the same host included.
TEST_F(FlashTest, OnlyFramesOfThePlatformsSitesGetTheSocketConfiguration) {
  test::PageServer other;
  const char* kFrame = R"(<html><body><script>
    const proxies = window.RufflePlayer && RufflePlayer.config && RufflePlayer.config.socketProxy;
    const relayed = (proxies || []).filter((p) => /^ws:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/0$/.test(p.proxyUrl));
    parent.postMessage(location.search.slice(1) + '=' + relayed.length, '*');
  </script></body></html>)";
  server_->Add("/frame.html", kFrame);
  other.Add("/frame.html", kFrame);
  std::string port = server_->Url("");
  port = port.substr(port.rfind(':') + 1);
  server_->Add("/framed.html", R"(<html><body><script>
    const heard = [];
    addEventListener('message', (e) => {
      heard.push(e.data);
      if (heard.length === 4) document.title = 'sockets: ' + heard.sort().join(' ');
    });
    const proxies = RufflePlayer.config.socketProxy;
    heard.push('top=' + proxies.length);
  </script>
  <iframe src="/frame.html?same"></iframe>
  <iframe src="http://localhost:)" + port + R"(/frame.html?localhost"></iframe>
  <iframe src=")" + other.Url("/frame.html?port") + R"("></iframe>
  </body></html>)");
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/framed.html"));
  EXPECT_TRUE(WaitForTitle("sockets: localhost=0 port=0 same=1 top=1")) << ::testing::PrintToString(client_->titles);
}

TEST_F(FlashTest, EachBrowserKeepsItsOwnSettings) {
  CefRefPtr<CefBrowser> first = CreateBrowser();
  LoadAndWait(first, server_->Url("/notflash.html"));
  // Under process-per-site a browser created for the same site shares the
  // first one's web process, but not its settings.
  CefRefPtr<CefBrowser> second = CreateBrowser(server_->Url("/corrupt.html"));
  auto process = [](CefRefPtr<CefBrowser> browser) {
    auto* view = dynamic_cast<engine::WebViewBrowser*>(browser.get());
    test::RunUntil([&] { return view->web_process_id() != 0; });
    return view->web_process_id();
  };
  EXPECT_EQ(process(first), process(second));
  auto settings = [](CefRefPtr<CefBrowser> browser) {
    return webkit_web_view_get_settings(WEBKIT_WEB_VIEW(browser->GetHost()->GetWindowHandle()));
  };
  EXPECT_NE(settings(first), settings(second));
  CefRefPtr<test::RecordingClient> tools = new test::RecordingClient();
  first->GetHost()->ShowDevTools(CefWindowInfo(), tools, CefBrowserSettings(), CefPoint());
  test::RunUntil([&] { return tools->alive == 1; });
  // "Inspect Element" belongs to the browser whose tools were opened.
  EXPECT_TRUE(webkit_settings_get_enable_developer_extras(settings(first)));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings(second)));
  first->GetHost()->CloseDevTools();
  test::RunUntil([&] { return tools->alive == 0; });
}

}  // namespace
