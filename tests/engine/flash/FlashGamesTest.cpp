// What real games ask of the Flash support, in real WebKit views with movies
// of the demo's writer: typing into a field the player clicked, Chinese text
// in generic fonts chosen by scripts.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"

namespace {

class FlashApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    if (type.empty()) command_line->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
  }
  IMPLEMENT_REFCOUNTING(FlashApp);
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The page of a movie of 400 x 250 px at (0, 0): what the movie tells the
// page ends up in the title.
std::string MoviePage(const std::string& movie, const std::string& flash_vars = std::string()) {
  return "<!doctype html><html><body style='margin:0;background:#000'>"
         "<object id='movie' type='application/x-shockwave-flash' data='" + movie + "' width='400' height='250'>"
         "<param name='allowScriptAccess' value='always'><param name='FlashVars' value='" + flash_vars + "'></object>"
         "<script>"
         "window.kestruneFlashReady = (what) => { document.title = 'ready:' + what; };"
         "window.kestruneTyped = (text) => { document.title = 'typed:' + text; };"
         "</script></body></html>";
}

void Shell(const std::string& command) { EXPECT_EQ(std::system(command.c_str()), 0) << command; }

class FlashGamesTest : public test::EngineTest {
 public:
  static void SetUpTestSuite() {
    StartEngine(new FlashApp());
    char* dir = g_dir_make_tmp("flash-movies-XXXXXX", nullptr);
    std::string folder = dir;
    g_free(dir);
    std::string command = "python3 '" KESTRUNE_SOURCE_DIR "/demo/flash/make_movies.py' '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    for (const char* name : {"click-input", "click-input-as3", "input", "script-fonts", "script-fonts-as3"})
      server_->Add(std::string("/") + name + ".swf", ReadFile(folder + "/" + name + ".swf"), 200,
                   "application/x-shockwave-flash");
  }

 protected:
  // How many pixels of the band (x, y, width, height) of the host window are
  // near |rgb|.
  int CountNear(int x, int y, int width, int height, guint32 rgb) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gtk_widget_get_window(window_), x, y, width, height);
    if (!pixbuf) return 0;
    int count = 0, stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        const guchar* p = pixels + row * stride + column * channels;
        if (std::abs(p[0] - int(rgb >> 16 & 0xff)) < 40 && std::abs(p[1] - int(rgb >> 8 & 0xff)) < 40 &&
            std::abs(p[2] - int(rgb & 0xff)) < 40)
          ++count;
      }
    g_object_unref(pixbuf);
    return count;
  }
  // Gives the host window the keyboard as the game window does when it is
  // activated; returns the xdotool expression naming it.
  std::string Activate(CefRefPtr<CefBrowser> browser, const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    test::Pump(std::chrono::milliseconds(200));
    std::string window = "$(xdotool search --name " + title + " | head -1)";
    Shell("xdotool windowactivate --sync " + window + " 2>/dev/null || xdotool windowfocus --sync " + window);
    browser->GetHost()->SetFocus(true);
    test::Pump(std::chrono::milliseconds(300));
    return window;
  }
};

// A chat box: the movie never gives its field the focus, the player clicks
// it, in an AVM1 field bound to a variable and in an AVM2 TextField. The
// game window has the keyboard before its page has the movie, as when the
// player enters a game. Each case ends with Enter, on which the movie
// reports the field's text and empties it.
TEST_F(FlashGamesTest, TextTypedIntoAClickedFieldReachesTheMovie) {
  // Keys for the two characters, as a Chinese layout would have them (see
  // the input test of the plug-in's tests).
  Shell("xmodmap -e 'keycode 250 = U4E2D' -e 'keycode 251 = U6587'");
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  std::string window = Activate(browser, "flash-click-input-test");
  for (const char* movie : {"click-input", "click-input-as3"}) {
    SCOPED_TRACE(movie);
    server_->Add(std::string("/") + movie + ".html", MoviePage(std::string("/") + movie + ".swf"));
    LoadAndWait(browser, server_->Url(std::string("/") + movie + ".html"));
    ASSERT_TRUE(WaitForTitle(std::string("ready:") + movie));
    test::Pump(std::chrono::milliseconds(500));
    Shell("xdotool mousemove --window " + window + " 200 35 click 1");
    test::Pump(std::chrono::milliseconds(300));
    struct Case {
      const char* what;
      std::vector<std::string> keys;  // xdotool's arguments, a command each
      const char* typed;
    } cases[] = {
        {"Latin", {"type --delay 60 abc"}, "abc"},
        {"Chinese", {"type --delay 60 中a文"}, "中a文"},
        {"composed", {"type x", "key --delay 60 ctrl+shift+u 4 e 2 d space"}, "x中"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      client_->titles.clear();
      for (const std::string& keys : c.keys) Shell("xdotool " + keys);
      Shell("xdotool key Return");
      EXPECT_TRUE(WaitForTitle(std::string("typed:") + c.typed)) << ::testing::PrintToString(client_->titles);
    }
  }
  Shell("xmodmap -e 'keycode 250 =' -e 'keycode 251 ='");
}

// The game window has the keyboard before its page has loaded the movie:
// the movie still hears keys typed without a click.
TEST_F(FlashGamesTest, KeysReachAMovieLoadedWhileThePageHadTheKeyboard) {
  server_->Add("/input.html", MoviePage("/input.swf"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  Activate(browser, "flash-early-keyboard-test");
  LoadAndWait(browser, server_->Url("/input.html"));
  ASSERT_TRUE(WaitForTitle("ready:input"));
  test::Pump(std::chrono::milliseconds(500));
  Shell("xdotool type --delay 60 abc");
  Shell("xdotool key Return");
  EXPECT_TRUE(WaitForTitle("typed:abc")) << ::testing::PrintToString(client_->titles);
}

// Chinese text in Flash's generic fonts chosen by the movie's scripts, each
// line its own way (see the demo's game movies), is drawn with the system's
// fonts: every line shows strokes of its colour.
TEST_F(FlashGamesTest, ChineseTextInGenericFontsSetByScriptsIsDrawn) {
  struct Line {
    const char* how;
    guint32 colour;
  } lines[] = {{"_sans", 0xFF00FF}, {"_serif", 0x00FFFF}, {"_typewriter", 0xFF8000}};
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  for (const char* movie : {"script-fonts", "script-fonts-as3"}) {
    SCOPED_TRACE(movie);
    server_->Add(std::string("/") + movie + ".html", MoviePage(std::string("/") + movie + ".swf"));
    LoadAndWait(browser, server_->Url(std::string("/") + movie + ".html"));
    ASSERT_TRUE(WaitForTitle(std::string("ready:") + movie));
    int top = 10;
    for (const Line& line : lines) {
      SCOPED_TRACE(line.how);
      EXPECT_TRUE(test::RunUntil([&] { return CountNear(10, top, 380, 32, line.colour) > 60; }, 10))
          << CountNear(10, top, 380, 32, line.colour);
      top += 34;
    }
  }
}

}  // namespace
