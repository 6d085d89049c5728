// What the Flash plug-in gave a player, in real WebKit views with the demo's
// movies: device text in the system's fonts, movies and images of other
// sites without CORS, other sites' data as their policy files say.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"
#include "engine/webkit/GpuDevice.h"
#include "engine/flash/FlashTestSupport.h"

namespace {

using test::FlashApp;
using test::ReadFile;


// The page of a movie of 400 x 250 px at (0, 0): what the movie tells the
// page ends up in the title.
std::string MoviePage(const std::string& movie, const std::string& flash_vars = std::string()) {
  return "<!doctype html><html><body style='margin:0;background:#000'>"
         "<object id='movie' type='application/x-shockwave-flash' data='" + movie + "' width='400' height='250'>"
         "<param name='allowScriptAccess' value='always'><param name='FlashVars' value='" + flash_vars + "'></object>"
         "<script>"
         "window.kestruneFlashReady = (what) => { document.title = 'ready:' + what; };"
         "window.kestruneData = (text) => { document.title = 'data:' + text; };"
         "window.kestruneKey = (code) => { document.title = 'key:' + code; };"
         "window.kestruneTyped = (text) => { document.title = 'typed:' + text; };"
         "</script></body></html>";
}

const char* kFlash = "application/x-shockwave-flash";

std::string Policy(const std::string& domain) {
  return "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n  <allow-access-from domain=\"" + domain +
         "\"/>\n</cross-domain-policy>\n";
}

class FlashPluginTest : public test::EngineTest {
 public:
  static void SetUpTestSuite() {
    // The page server is the platform's site.
    StartEngine(new FlashApp(), [](CefSettings& settings) {
      test::MakePlatform(settings, *server_);
    });
    std::string folder = test::MakeMovies();
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"kestrune.swf", "device-text.swf", "loader.swf", "data.swf", "input.swf", "image.png"})
      movies_[name] = ReadFile(folder + "/" + name);
    // The game page's own site.
    server_->Add("/device-text.swf", movies_["device-text.swf"], 200, kFlash);
    server_->Add("/loader.swf", movies_["loader.swf"], 200, kFlash);
    server_->Add("/data.swf", movies_["data.swf"], 200, kFlash);
    server_->Add("/input.swf", movies_["input.swf"], 200, kFlash);
    server_->Add("/data.txt", "answer=home");
    // Other sites (other ports of loopback), none sending CORS headers: a
    // resource host without a policy file, and sites whose policy files
    // allow the page's host, everybody, or someone else.
    for (const char* name : {"resources", "allows-host", "allows-all", "allows-other"}) {
      auto site = std::make_unique<test::PageServer>();
      site->Add("/data.txt", std::string("answer=") + name, 200, "text/plain");
      sites_[name] = std::move(site);
    }
    sites_["resources"]->Add("/kestrune.swf", movies_["kestrune.swf"], 200, kFlash);
    sites_["resources"]->Add("/image.png", movies_["image.png"], 200, "image/png");
    sites_["allows-host"]->Add("/crossdomain.xml", Policy("127.0.0.1"), 200, "text/xml");
    sites_["allows-all"]->Add("/crossdomain.xml", Policy("*"), 200, "text/xml");
    sites_["allows-other"]->Add("/crossdomain.xml", Policy("*.example.com"), 200, "text/xml");
    // Redirects: the site that finally answers is the one whose policy counts.
    server_->Add("/to-allowed", sites_["allows-host"]->Url("/data.txt"), 302);
    server_->Add("/to-closed", sites_["resources"]->Url("/data.txt"), 302);
    sites_["allows-all"]->Add("/to-closed", sites_["resources"]->Url("/data.txt"), 302);
  }
  static void TearDownTestSuite() {
    sites_.clear();
    EngineTest::TearDownTestSuite();
  }

 protected:
  // How many pixels of the band (x, y, width, height) of the host window are
  // near |rgb|.
  int CountNear(int x, int y, int width, int height, guint32 rgb) {
    return test::CountNear(window_, x, y, width, height, rgb);
  }
  bool Shows(int x, int y, guint32 rgb) { return CountNear(x, y, 1, 1, rgb) == 1; }

  static std::map<std::string, std::string> movies_;
  static std::map<std::string, std::unique_ptr<test::PageServer>> sites_;
};

std::map<std::string, std::string> FlashPluginTest::movies_;
std::map<std::string, std::unique_ptr<test::PageServer>> FlashPluginTest::sites_;

TEST_F(FlashPluginTest, DeviceTextIsDrawnInTheSystemsFontsInItsColour) {
  // The page also says which renderer drew: a canvas of the WebGL renderer
  // has no 2D context.
  std::string page = MoviePage("/device-text.swf");
  page.insert(page.find("</body>"),
              "<script>window.kestruneFlashReady = (what) => { const c = movie.shadowRoot.querySelector('canvas');"
              " document.title = 'ready:' + what + ':' + (c.getContext('2d') ? 'canvas' : 'webgl'); };</script>");
  server_->Add("/device-text.html", page);
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/device-text.html"));
  // Without a GPU the machine's renderer is the canvas.
  const char* asked = std::getenv("KESTRUNE_TEST_FLASH_RENDERER");
  std::string renderer = asked ? asked : engine::HasGpuRenderNode() ? "webgl" : "canvas";
  ASSERT_TRUE(WaitForTitle("ready:device-text:" + renderer)) << ::testing::PrintToString(client_->titles);
  // The movie's lines (font, text, colour), 34 px apart from y = 10, each
  // shows strokes of its own colour: Chinese in the Windows names games use
  // and in Flash's generic fonts, which most Chinese games use.
  struct Line {
    const char* font;
    const char* what;
    guint32 colour;
  } lines[] = {
      {"_sans", "Device Font", 0xFF0000},   {"微软雅黑", "中文字体测试", 0x00FF00},
      {"宋体", "宋体中文", 0x0080FF},       {"Arial", "Arial 中文", 0xFFFF00},
      {"_sans", "无衬线中文", 0xFF00FF},    {"_serif", "衬线中文", 0x00FFFF},
      {"_typewriter", "等宽中文", 0xFF8000},
  };
  int top = 10;
  for (const Line& line : lines) {
    SCOPED_TRACE(std::string(line.font) + " " + line.what);
    EXPECT_TRUE(test::RunUntil([&] { return CountNear(10, top, 380, 32, line.colour) > 60; }, 10))
        << CountNear(10, top, 380, 32, line.colour);
    top += 34;
  }
}

TEST_F(FlashPluginTest, MovieOfAnotherSiteWithoutCorsPlays) {
  server_->Add("/elsewhere.html", MoviePage(sites_["resources"]->Url("/kestrune.swf")));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/elsewhere.html"));
  ASSERT_TRUE(WaitForTitle("ready:frame1"));
  EXPECT_TRUE(test::RunUntil([&] { return Shows(20, 20, 0x2E86DE) && Shows(250, 240, 0x27AE60); }));
}

TEST_F(FlashPluginTest, MovieShowsAnotherSitesMovieAndImage) {
  server_->Add("/loader.html", MoviePage("/loader.swf", "movieUrl=" + sites_["resources"]->Url("/kestrune.swf") +
                                                            "&imageUrl=" + sites_["resources"]->Url("/image.png")));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/loader.html"));
  // The loaded movie's first frame calls the page too; its sky (#2E86DE)
  // covers the stage, the 64 x 64 magenta image its top left corner.
  ASSERT_TRUE(WaitForTitle("ready:frame1"));
  EXPECT_TRUE(test::RunUntil([&] { return Shows(200, 150, 0x2E86DE) && Shows(30, 30, 0xFF00FF); }))
      << CountNear(200, 150, 1, 1, 0x2E86DE) << CountNear(30, 30, 1, 1, 0xFF00FF);
}

TEST_F(FlashPluginTest, OtherSitesDataArrivesWhereTheirPolicyFileAllowsIt) {
  struct Case {
    const char* site;  // null: the page's own
    const char* path;
    const char* arrives;
  } cases[] = {
      {nullptr, "/data.txt", "answer=home"},
      {"allows-host", "/data.txt", "answer=allows-host"},
      {"allows-all", "/data.txt", "answer=allows-all"},
      {"allows-other", "/data.txt", "undefined"},
      {"resources", "/data.txt", "undefined"},  // no policy file at all
      {nullptr, "/to-allowed", "answer=allows-host"},
      {nullptr, "/to-closed", "undefined"},
      {"allows-all", "/to-closed", "undefined"},
  };
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site ? c.site : "home") + c.path);
    std::string data = c.site ? sites_[c.site]->Url(c.path) : server_->Url(c.path);
    std::string page = "/data-" + std::to_string(++number) + ".html";
    server_->Add(page, MoviePage("/data.swf", "dataUrl=" + data));
    client_->titles.clear();
    LoadAndWait(browser, server_->Url(page));
    EXPECT_TRUE(WaitForTitle(std::string("data:") + c.arrives)) << ::testing::PrintToString(client_->titles);
  }
}

// The emulator's way to other sites is no way around CORS for the page's own
// scripts: data no policy file allows stays closed to them as well.
TEST_F(FlashPluginTest, PageScriptsGetNothingThePolicyDoesNotAllow) {
  server_->Add("/scripts.html", MoviePage("/data.swf", "dataUrl=/data.txt"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/scripts.html"));
  ASSERT_TRUE(WaitForTitle("data:answer=home"));
  std::string closed = sites_["resources"]->Url("/data.txt");
  std::string open = sites_["allows-all"]->Url("/data.txt");
  auto rewritten = [](const std::string& url) {
    gchar* escaped = g_uri_escape_string(url.c_str(), nullptr, FALSE);
    std::string load = std::string("kestrune-flash-net://load/?url=") + escaped;
    g_free(escaped);
    return load;
  };
  Eval(browser, R"JS(
    (async () => {
      const probe = async (url) => {
        try { const r = await fetch(url); return r.status + ':' + await r.text(); } catch (e) { return 'failed'; }
      };
      document.title = 'probe:' + [await probe(')JS" + closed + R"JS('), await probe(')JS" + rewritten(closed) +
                 R"JS('), await probe(')JS" + rewritten(open) + R"JS(')].join(' ');
    })();
  )JS");
  EXPECT_TRUE(WaitForTitle("probe:failed 403: 200:answer=allows-all")) << ::testing::PrintToString(client_->titles);
}

// Keys typed once the page's window is active reach the movie's focused
// input field without a click first: letters, Backspace and Enter, Chinese
// characters, and what the input method commits, each once; what it has not
// committed yet, and the keys it takes, never.
TEST_F(FlashPluginTest, TypedTextReachesTheMoviesInputFieldWithoutAClick) {
  server_->Add("/input.html", MoviePage("/input.swf"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/input.html"));
  ASSERT_TRUE(WaitForTitle("ready:input"));
  test::Pump(std::chrono::milliseconds(500));
  gtk_window_set_title(GTK_WINDOW(window_), "flash-input-test");
  test::Pump(std::chrono::milliseconds(200));
  std::string window = "$(xdotool search --name flash-input-test | head -1)";
  auto run = [](const std::string& command) { EXPECT_EQ(std::system(command.c_str()), 0) << command; };
  // The keyboard gets keys for the two characters, as a Chinese layout
  // would have them. xdotool binds a character missing from the map to a
  // spare key only while it types it, which GDK then reads as no key at all
  // (a plain GtkEntry gets nothing either).
  run("xmodmap -e 'keycode 250 = U4E2D' -e 'keycode 251 = U6587'");
  // What the game window does when it is activated: the keyboard goes to
  // its browser.
  run("xdotool windowactivate --sync " + window + " 2>/dev/null || xdotool windowfocus --sync " + window);
  browser->GetHost()->SetFocus(true);
  test::Pump(std::chrono::milliseconds(300));
  // Each case ends with Enter, on which the movie reports its field's text
  // and empties it. GTK's own input method composes a character from its
  // code after Ctrl+Shift+U ("u4e2d" stays unfinished until Space).
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // xdotool's arguments, a command each
    const char* typed;
  } cases[] = {
      {"Latin, Backspace", {"type --delay 60 abx", "key BackSpace", "type c"}, "abc"},
      {"Chinese", {"type --delay 60 中a文"}, "中a文"},
      {"composed", {"type x", "key --delay 60 ctrl+shift+u 4 e 2 d space"}, "x中"},
      {"Backspace while composing", {"type y", "key --delay 60 ctrl+shift+u 6 5 9 BackSpace 8 7 space"}, "y文"},
      {"composition given up", {"type z", "key --delay 60 ctrl+shift+u 4 e Escape"}, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    client_->titles.clear();
    for (const std::string& keys : c.keys) run("xdotool " + keys);
    run("xdotool key Return");
    EXPECT_TRUE(WaitForTitle(std::string("typed:") + c.typed)) << ::testing::PrintToString(client_->titles);
    // The movie hears the keys themselves too.
    if (&c == &cases[0]) {
      EXPECT_TRUE(WaitForTitle("key:65") && WaitForTitle("key:8"));
    }
  }
  run("xmodmap -e 'keycode 250 =' -e 'keycode 251 ='");
}

}  // namespace
