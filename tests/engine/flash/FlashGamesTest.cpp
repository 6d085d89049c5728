// What real games ask of the Flash support, in real WebKit views with movies
// of the demo's writer: typing into a field the player clicked.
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
    for (const char* name : {"click-input", "input"})
      server_->Add(std::string("/") + name + ".swf", ReadFile(folder + "/" + name + ".swf"), 200,
                   "application/x-shockwave-flash");
  }

 protected:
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
// it. The game window has the keyboard before its page has the movie, as
// when the player enters a game. Each case ends with Enter, on which the
// movie reports the field's variable and empties it.
TEST_F(FlashGamesTest, TextTypedIntoAClickedFieldReachesItsVariable) {
  server_->Add("/click-input.html", MoviePage("/click-input.swf"));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  // Keys for the two characters, as a Chinese layout would have them (see
  // the input test of the plug-in's tests).
  Shell("xmodmap -e 'keycode 250 = U4E2D' -e 'keycode 251 = U6587'");
  std::string window = Activate(browser, "flash-click-input-test");
  LoadAndWait(browser, server_->Url("/click-input.html"));
  ASSERT_TRUE(WaitForTitle("ready:click-input"));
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

}  // namespace
