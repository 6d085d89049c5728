#pragma once

#include <string>

namespace engine {

// What WebKit's web processes take from the environment: WebKit starts each
// one with the browser process's environment of that moment, and has no
// other way to hand them variables. They read the Flash font configuration
// (FONTCONFIG_FILE, see FlashFonts) and the script engine's WebAssembly
// tuning (FlashRuntime::TuneWebAssembly) from it.
//
// Changing the environment while another thread may read it is undefined
// behaviour in glibc, and GTK, GLib's thread pool and the socket relay all
// start threads. So it is changed once per process, before any of them: the
// client's entry prepares it before anything else it does starts a thread,
// and the engine's start, before it opens the display, prepares it for
// programs that did not (tests, benchmarks). A later call (another start of
// the engine in the same process) rewrites the font file where the
// environment already points and changes nothing else. Main thread.
class WebProcessEnvironment {
 public:
  // |cache_path|: the engine's data folder (empty: data in memory only, the
  // file goes to a temporary folder); |flash|: Flash content is asked for.
  static void Prepare(const std::string& cache_path, bool flash);

  // The folder of the font configuration, which sandboxed web processes
  // must be able to read; empty when there is none, with the reason in
  // FontProblem().
  static const std::string& FontFolder();
  static const std::string& FontProblem();
};

}  // namespace engine
