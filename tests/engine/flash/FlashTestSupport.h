#pragma once

// What the Flash tests share: the application that asks for Flash, the
// demo's movies, the platform's site and a look at the host window's pixels.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"
#include "engine/CefTypes.h"
#include "engine/EngineFixture.h"

namespace test {

// An application that asks the engine for Flash, as the client does
// (|per_site|: under the process-per-site model).
class FlashApp : public CefApp {
 public:
  explicit FlashApp(bool per_site = false) : per_site_(per_site) {}
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    if (!type.empty()) return;
    command_line->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
    if (per_site_) command_line->AppendSwitch("process-per-site");
    // The emulator's renderer is the machine's unless a test run names one.
    if (const char* renderer = std::getenv("KESTRUNE_TEST_FLASH_RENDERER"))
      command_line->AppendSwitchWithValue("flash-renderer", renderer);
  }

 private:
  bool per_site_;
  IMPLEMENT_REFCOUNTING(FlashApp);
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A new folder holding the demo's movies, made by its SWF writer; empty
// when they could not be made.
inline std::string MakeMovies() {
  char* dir = g_dir_make_tmp("flash-movies-XXXXXX", nullptr);
  std::string folder = dir ? dir : "";
  g_free(dir);
  std::string command = "python3 '" KESTRUNE_SOURCE_DIR "/demo/flash/make_movies.py' '" + folder + "' >/dev/null";
  return !folder.empty() && std::system(command.c_str()) == 0 ? folder : std::string();
}

// Makes |server|'s site the platform's ("host:port" of its address).
inline void MakePlatform(CefSettings& settings, const PageServer& server) {
  std::string site = server.Url("");
  settings.game_socket_sites = site.substr(site.find("://") + 3);
}

// How many pixels of the band (x, y, width, height) of |window| are near
// |rgb|.
inline int CountNear(GtkWidget* window, int x, int y, int width, int height, guint32 rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), x, y, width, height);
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

}  // namespace test
