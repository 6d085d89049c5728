#pragma once

#include <string>

#include "engine/CefApp.h"
#include "engine/CefTypes.h"

// Process-level start and stop of the engine (WebKitGTK).
//
// The engine's runtime folder holds the web-process extension module: the
// folder "cef" beside the executable, or the one the settings name
// (CefSettings::runtime_dir_path).
//
// Command-line switches the application object appends in
// OnBeforeCommandLineProcessing are recorded, and applied where WebKit has an
// equivalent:
//   "enable-webgl"              WebKit's WebGL setting of every view
//   "process-per-site"          a browser created with an address shares the
//                               web process of a live browser showing the
//                               same site (WebKit's related views); others
//                               get a process of their own
//   "single-process"            every view shares the first view's process
// Pepper Flash ("ppapi-flash-path", "ppapi-flash-version") cannot run on this
// engine: WebKitGTK has no plug-in support at all. The switches are kept and
// recorded only, like "ignore-gpu-blacklist", "high-dpi-support",
// "force-device-scale-factor" (a page always takes its window's scale, which
// GTK gives the window: one device pixel per CSS pixel would leave the page
// small inside a window the desktop draws scaled),
// "disable-surfaces" and "enable-begin-frame-scheduling".

// Decides the process's role. Returns 0 when the process was started as an
// engine sub-process (a "--type=..." switch, e.g. "--type=renderer"): such a
// process has nothing more to do, since WebKit starts its own sub-processes
// from its own executables. Returns -1 in the browser process. With
// |args|.argc 0 the process's own command line is read. Main thread.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> app, void* windows_sandbox_info);

// Prepares what the engine's sub-processes take from this process's
// environment. The environment must not change once other threads may read
// it, so the client calls this first thing, before anything it does starts a
// thread; CefInitialize prepares it for programs that did not. |cache_path|
// is the engine's data folder (CefSettings::cache_path; empty: in memory
// only), |flash| whether Flash content is asked for. Main thread.
void CefPrepareProcessEnvironment(const std::string& cache_path, bool flash);

// Starts the engine on the calling thread, which becomes the engine's UI
// thread; initialises GTK on its X11 backend first when nobody has (Wayland
// sessions run the engine through XWayland). Opens the engine log, checks
// that the runtime folder's web-process modules load, and creates the
// web context: website data, HTTP cache and persistent cookies (SQLite) under
// |settings|.cache_path, the engine log in |settings|.log_file, the extension
// directory as above. Calls |app|'s OnBeforeCommandLineProcessing (empty
// process type), OnRegisterCustomSchemes and, once the context exists, the
// browser-process handler's OnContextInitialized. False when no X display
// can be opened, a web-process module cannot load or the engine is already
// running; CefGetStartError says which.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app,
                   void* windows_sandbox_info);

// Why the last CefInitialize of this process returned false.
enum class CefStartFailure {
  kNone,       // It started (or was never called).
  kNoDisplay,  // No X display could be opened.
  kEngine,     // The engine itself could not start (see details).
};
struct CefStartError {
  CefStartFailure failure = CefStartFailure::kNone;
  std::string details;  // In English, for support; also written to the engine log.
};
const CefStartError& CefGetStartError();

// Closes every browser still open (without further notifications), drops
// the tasks pending in the engine's own queue and releases the web context. UI thread, after the UI
// loop has ended.
void CefShutdown();
