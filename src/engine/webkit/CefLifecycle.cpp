/*
 * Starts and stops the engine in the browser process and answers launches as a sub-process.
 * CefInitialize opens the log, builds the command line, prepares the web process environment, and
 * then opens the display, checks the modules and starts the web context. The first of these last
 * three steps to fail ends the start, and its reason stays in g_start_error for CefGetStartError.
 */
#include "engine/CefLifecycle.h"

#include <gtk/gtk.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/webkit/EngineContext.h"
#include "engine/EngineLog.h"
#include "engine/webkit/TaskQueue.h"
#include "engine/webkit/WebProcessEnvironment.h"
#include "engine/webkit/WebProcessModules.h"

namespace {

// The process's arguments: |args| when given, else /proc/self/cmdline.
std::vector<std::string> ProcessArguments(const CefMainArgs& args) {
  std::vector<std::string> argv;
  if (args.argc > 0 && args.argv) {
    // A null entry becomes an empty string, so the later arguments keep their positions.
    for (int i = 0; i < args.argc; ++i) argv.emplace_back(args.argv[i] ? args.argv[i] : "");
    return argv;
  }
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Each argument ends with a NUL: "app\0\0--x\0" gives "app", "" and "--x". Empty arguments are
  // kept, and a last one without its NUL still counts.
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    argv.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

// Reset when a start begins and filled in by the step that fails.
CefStartError g_start_error;

// For error texts: an empty variable reads the same as an unset one, and a real value is quoted.
std::string EnvironmentValue(const char* name) {
  const char* value = g_getenv(name);
  return value && *value ? "\"" + std::string(value) + "\"" : "not set";
}

// The windows rely on X11 (positions, shapes, stacking), so GDK may only
// pick its X11 backend; in a Wayland session that is XWayland. Before
// anything opens a display: the choice is made once per process.
bool OpenX11Display() {
  gdk_set_allowed_backends("x11");
  // Unlike gtk_init, this returns false when no display opens instead of ending the process, so
  // the failure can be reported.
  if (gtk_init_check(nullptr, nullptr)) return true;
  g_start_error = {CefStartFailure::kNoDisplay, "No X display could be opened (DISPLAY " + EnvironmentValue("DISPLAY") +
                                                    ", WAYLAND_DISPLAY " + EnvironmentValue("WAYLAND_DISPLAY") + ")"};
  return false;
}

// Returns false so that a caller can record the reason and fail in one statement.
bool FailToStart(const std::string& details) {
  g_start_error = {CefStartFailure::kEngine, details};
  return false;
}

CefRefPtr<CefCommandLine> CommandLineOf(const CefMainArgs& args) {
  std::vector<std::string> argv = ProcessArguments(args);
  // The pointers borrow from argv, which must stay unchanged until the command line has been
  // created.
  std::vector<const char*> pointers;
  for (const auto& arg : argv) pointers.push_back(arg.c_str());
  return CefCommandLine::CreateFromArgv(static_cast<int>(pointers.size()), pointers.data());
}

// The browser process's command line with the switches |app| adds.
CefRefPtr<CefCommandLine> BrowserCommandLine(const CefMainArgs& args, CefRefPtr<CefApp> app) {
  CefRefPtr<CefCommandLine> command_line = CommandLineOf(args);
  if (app) {
    app->OnBeforeCommandLineProcessing(CefString(), command_line);
    CefSchemeRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
  return command_line;
}

bool StartContext(const CefSettings& settings, CefRefPtr<CefApp> app, CefRefPtr<CefCommandLine> command_line) {
  engine::SetProcessRole(engine::ProcessRole::kBrowser);
  engine::SetMainThreadToCurrent();
  // Logged after the application's hook has run, so the switches it added show up too.
  for (const auto& [name, value] : command_line->GetSwitches())
    engine::LogEngine("INFO", "Switch " + name.ToString() + (value.empty() ? "" : "=" + value.ToString()));
  // Reported when Start fails without giving a reason of its own.
  std::string why = "The web context could not be created";
  if (engine::EngineContext::Start(settings, app, command_line, &why)) return true;
  return FailToStart(why);
}

}  // namespace

// Returns -1 when there is no "type" switch: this is the browser process and the caller should go
// on starting up. A sub-process gets 0, its exit code.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> app, void*) {
  CefRefPtr<CefCommandLine> command_line = CommandLineOf(args);
  CefString type = command_line->GetSwitchValue("type");
  if (type.empty()) return -1;
  // A sub-process: the application object sees its hooks as in any engine
  // process, and then there is no work left here.
  if (app) {
    app->OnBeforeCommandLineProcessing(type, command_line);
    CefSchemeRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
  return 0;
}

void CefPrepareProcessEnvironment(const std::string& cache_path, bool flash) {
  engine::WebProcessEnvironment::Prepare(cache_path, flash);
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app, void*) {
  // Checked before the log is touched, so a second call does not rotate or reopen the log of the
  // running engine.
  if (engine::EngineContext::Get()) return FailToStart("The engine is already running");
  g_start_error = {};
  engine::EngineLog::Rotate(settings.log_file.ToString());
  engine::EngineLog::Get().Open(settings.log_file.ToString(), settings.log_severity);
  // The application's hook runs in here, so a ppapi-flash-path switch it adds is seen by the
  // preparation below.
  CefRefPtr<CefCommandLine> command_line = BrowserCommandLine(args, app);
  // Still without threads: GTK starts its own as it opens the display.
  engine::WebProcessEnvironment::Prepare(settings.cache_path.ToString(),
                                         !command_line->GetSwitchValue("ppapi-flash-path").empty());
  if (!OpenX11Display() ||
      !engine::CheckWebProcessModules(engine::EngineContext::RuntimeDirectory(settings), &g_start_error.details) ||
      !StartContext(settings, app, command_line)) {
    // The module check fills in only the details, so the kind of failure is added here. A
    // kNoDisplay set by OpenX11Display is kept.
    if (g_start_error.failure == CefStartFailure::kNone) g_start_error.failure = CefStartFailure::kEngine;
    engine::LogEngine("ERROR", "The engine could not start: " + g_start_error.details);
    engine::EngineLog::Get().Close();
    return false;
  }
  if (app) {
    // Called last, with the web context running, and still inside CefInitialize: the handler's
    // work is done before the caller sees true.
    if (CefRefPtr<CefBrowserProcessHandler> handler = app->GetBrowserProcessHandler())
      handler->OnContextInitialized();
  }
  return true;
}

const CefStartError& CefGetStartError() { return g_start_error; }

// The queue is cleared after the context has stopped, which also covers tasks posted while
// stopping. The log closes last so that both steps can still write to it.
void CefShutdown() {
  engine::EngineContext::Stop();
  engine::TaskQueue::Get().Clear();
  engine::EngineLog::Get().Close();
}
