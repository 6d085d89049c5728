#pragma once

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/CefApp.h"
#include "engine/CefCommandLine.h"

namespace test {

// An application that asks the engine for Flash, as the client does.
class FlashApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    if (type.empty()) command_line->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
  }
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

}  // namespace test
