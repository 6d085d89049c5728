#include "engine/webkit/WebProcessEnvironment.h"

#include <glib.h>

#include "engine/flash/FlashFonts.h"
#include "engine/flash/FlashRuntime.h"

namespace engine {
namespace {

struct State {
  bool prepared = false;
  std::string cache_path;
  std::string font_folder;
  std::string font_problem;
};

State& Current() {
  static State state;
  return state;
}

// A folder of its own: a sandbox lets web processes read it, and nothing
// else of the data folder.
std::string FontFolderFor(const std::string& cache_path) {
  if (!cache_path.empty())
    return cache_path.back() == '/' ? cache_path + "Fonts" : cache_path + "/Fonts";
  gchar* temporary = g_dir_make_tmp("kestrune-fonts-XXXXXX", nullptr);
  std::string folder = temporary ? temporary : "";
  g_free(temporary);
  return folder;
}

}  // namespace

void WebProcessEnvironment::Prepare(const std::string& cache_path, bool flash) {
  State& state = Current();
  if (state.prepared) {
    // The environment names the first file; a start with other data (tests)
    // writes it again, in case the first start's folder has gone since.
    if (cache_path != state.cache_path && !state.font_folder.empty())
      FlashFonts::Write(state.font_folder, &state.font_problem);
    return;
  }
  state.prepared = true;
  state.cache_path = cache_path;
  state.font_folder = FontFolderFor(cache_path);
  if (state.font_folder.empty()) {
    state.font_problem = "no folder for the font configuration";
  } else if (FlashFonts::Install(state.font_folder, &state.font_problem).empty()) {
    state.font_folder.clear();
  }
  if (flash) FlashRuntime::TuneWebAssembly();
}

const std::string& WebProcessEnvironment::FontFolder() {
  return Current().font_folder;
}

const std::string& WebProcessEnvironment::FontProblem() {
  return Current().font_problem;
}

}  // namespace engine
