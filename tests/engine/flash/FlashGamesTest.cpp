// What real games ask of the Flash support, in real WebKit views with movies
// of the demo's writer: typing into a field the player clicked, Chinese text
// in generic fonts chosen by scripts, game servers opened after the release.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <cstdlib>

#include <algorithm>
#include <atomic>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/EngineFixture.h"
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
         "window.kestruneTyped = (text) => { document.title = 'typed:' + text; };"
         "window.kestruneSocketStatus = (status) => { document.title = 'socket:' + status; };"
         "window.kestruneSocketData = (data) => { document.title = 'data:' + data; };"
         "</script></body></html>";
}

// A game server opened after the release, on a loopback port of its own:
// a connection whose first message is a policy request gets |policy| (none:
// the connection is closed); any other is a game connection, whose
// messages are echoed. It counts both.
class GameServer {
 public:
  GameServer() {
    service_ = g_threaded_socket_service_new(4);
    port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
    g_signal_connect(service_, "run", G_CALLBACK(&GameServer::Serve), this);
  }
  // Starts serving |policy|; "{PORT}" in it stands for the server's port.
  void Start(std::string policy) {
    if (size_t at = policy.find("{PORT}"); at != std::string::npos) policy.replace(at, 6, std::to_string(port_));
    policy_ = std::move(policy);
    g_socket_service_start(service_);
  }
  ~GameServer() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }
  int port() const { return port_; }

  std::atomic<int> policy_requests{0}, game_connections{0};

 private:
  // On a thread of the service's.
  static gboolean Serve(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<GameServer*>(data);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    std::string pending;
    bool first = true;
    char buffer[1024];
    for (gssize count; (count = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0;) {
      pending.append(buffer, count);
      for (size_t nul; (nul = pending.find('\0')) != std::string::npos; pending.erase(0, nul + 1)) {
        std::string message = pending.substr(0, nul);
        if (std::exchange(first, false) && message == "<policy-file-request/>") {
          ++self->policy_requests;
          if (!self->policy_.empty())
            g_output_stream_write_all(out, self->policy_.c_str(), self->policy_.size() + 1, nullptr, nullptr, nullptr);
          return FALSE;
        }
        if (message == "hello") ++self->game_connections;
        std::string echo = "echo:" + message;
        g_output_stream_write_all(out, echo.c_str(), echo.size() + 1, nullptr, nullptr, nullptr);
      }
    }
    return FALSE;
  }

  std::string policy_;
  GSocketService* service_ = nullptr;
  int port_ = 0;
};

std::string SocketPolicy(const std::string& domain, const std::string& ports) {
  return "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n  <allow-access-from domain=\"" + domain +
         "\" to-ports=\"" + ports + "\"/>\n</cross-domain-policy>";
}

void Shell(const std::string& command) { EXPECT_EQ(std::system(command.c_str()), 0) << command; }

class FlashGamesTest : public test::EngineTest {
 public:
  static void SetUpTestSuite() {
    // No game server is compiled in: each test's own is opened after the
    // release. The master policy port is closed, so policies come from the
    // servers' own ports.
    closed_port_ = ClosedPort();
    StartEngine(new FlashApp(), [](CefSettings& settings) {
      test::MakePlatform(settings, *server_);
      settings.game_socket_policy_port = closed_port_;
    });
    std::string folder = movies_ = test::MakeMovies();
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"click-input", "click-input-as3", "input", "script-fonts", "script-fonts-as3", "socket"})
      server_->Add(std::string("/") + name + ".swf", ReadFile(folder + "/" + name + ".swf"), 200,
                   "application/x-shockwave-flash");
  }

 protected:
  // A loopback port nothing listens on.
  static int ClosedPort() {
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(socket, any_port, TRUE, nullptr);
    GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
    int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    for (GObject* object : {G_OBJECT(bound), G_OBJECT(any_port), G_OBJECT(loopback), G_OBJECT(socket)})
      g_object_unref(object);
    return port;
  }
  static int closed_port_;
  static std::string movies_;  // the folder of the demo's movies

  // How many pixels of the band (x, y, width, height) of the host window are
  // near |rgb|.
  int CountNear(int x, int y, int width, int height, guint32 rgb) {
    return test::CountNear(window_, x, y, width, height, rgb);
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

int FlashGamesTest::closed_port_ = 0;
std::string FlashGamesTest::movies_;

// A server the page names to its movie in FlashVars is reached once its own
// policy grants the movie's host that port; without such a policy the movie
// gets no connection and the server no game connection.
TEST_F(FlashGamesTest, ServersOpenedAfterTheReleaseAnswerWhenTheirPolicyGrantsIt) {
  struct Case {
    const char* what;
    std::string policy;  // {PORT} stands for the server's port
    bool connects;
  } cases[] = {
      {"granted", SocketPolicy("127.0.0.1", "{PORT}"), true},
      {"granted to all, by a range", SocketPolicy("*", "80,1024-65535"), true},
      {"no policy", "", false},
      {"another domain", SocketPolicy("*.example.com", "*"), false},
      {"another port", SocketPolicy("127.0.0.1", "843"), false},
      {"not a policy", "<hello/>", false},
  };
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameServer game;
    game.Start(c.policy);
    std::string page = "/socket-" + std::to_string(++number) + ".html";
    server_->Add(page, MoviePage("/socket.swf", "host=127.0.0.1&port=" + std::to_string(game.port())));
    client_->titles.clear();
    LoadAndWait(browser, server_->Url(page));
    // The movie's first frame connects at once.
    if (c.connects) {
      EXPECT_TRUE(WaitForTitle("socket:connected")) << ::testing::PrintToString(client_->titles);
      EXPECT_TRUE(WaitForTitle("data:echo:hello")) << ::testing::PrintToString(client_->titles);
      EXPECT_EQ(game.game_connections, 1);
    } else {
      // The emulator reports the refused WebSocket as a socket that opened
      // and closed at once; no data ever comes.
      auto seen = [&](const std::string& title) {
        return std::find(client_->titles.begin(), client_->titles.end(), title) != client_->titles.end();
      };
      EXPECT_TRUE(test::RunUntil([&] { return seen("socket:connect failed") || seen("socket:closed"); }))
          << ::testing::PrintToString(client_->titles);
      for (const std::string& title : client_->titles) EXPECT_NE(title.rfind("data:", 0), 0u) << title;
      EXPECT_EQ(game.game_connections, 0);
    }
    EXPECT_EQ(game.policy_requests, 1);
  }
}

// A page of another site gets no way to the relay: its movie's socket fails
// and the server hears nothing, not even a policy request.
TEST_F(FlashGamesTest, PagesOfOtherSitesReachNoServer) {
  test::PageServer other;
  GameServer game;
  game.Start(SocketPolicy("*", "*"));
  other.Add("/socket.swf", ReadFile(movies_ + "/socket.swf"), 200, "application/x-shockwave-flash");
  other.Add("/socket.html", MoviePage("/socket.swf", "host=127.0.0.1&port=" + std::to_string(game.port())));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, other.Url("/socket.html"));
  EXPECT_TRUE(WaitForTitle("socket:connect failed")) << ::testing::PrintToString(client_->titles);
  test::Pump(std::chrono::milliseconds(500));
  EXPECT_EQ(game.policy_requests, 0);
  EXPECT_EQ(game.game_connections, 0);
}

}  // namespace
