/*
 * Finds out whether the sandbox works by looking up its two programs and then actually running a
 * harmless command under bubblewrap. The checks stop at the first failure, which writes its reason
 * to the caller's string; success leaves that string untouched.
 */
#include "engine/webkit/WebProcessSandbox.h"

#include <glib.h>

#include <memory>

namespace engine {
namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

std::string FirstLine(const gchar* text) {
  std::string line = text ? text : "";
  size_t end = line.find('\n');
  return end == std::string::npos ? line : line.substr(0, end);
}

// Runs a trivial program the way WebKit starts a web process: every
// namespace it can unshare, the system read-only, its own /proc and /dev.
bool RunsUnderBubblewrap(const gchar* bwrap, std::string* why) {
  GText program(g_find_program_in_path("true"));
  if (!program) {
    *why = "no \"true\" program to try bubblewrap with";
    return false;
  }
  // Both program paths come from the PATH lookup, as the spawn below is given no search flag. The
  // whole root is bound, so the second path also resolves inside the sandbox.
  const gchar* argv[] = {bwrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                         "--proc", "/proc", "--dev", "/dev", program.get(), nullptr};
  gchar* error_output = nullptr;
  gint status = 0;
  GError* error = nullptr;
  bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                          nullptr, &error_output, &status, &error);
  // Takes ownership before either result is tested, so each return frees the text; it may still be
  // null, which FirstLine accepts.
  GText output(error_output);
  if (!ran) {
    *why = std::string("bubblewrap could not be run: ") + error->message;
    g_error_free(error);
    return false;
  }
  // A successful spawn only means bubblewrap started; its exit status tells whether the setup and
  // the command succeeded.
  if (!g_spawn_check_wait_status(status, nullptr)) {
    *why = "bubblewrap cannot set up its namespaces here (" + FirstLine(output.get()) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool WebProcessSandbox::Available(std::string* why) {
  GText bwrap(g_find_program_in_path("bwrap"));
  if (!bwrap) {
    *why = "bubblewrap (bwrap) is not installed";
    return false;
  }
  GText proxy(g_find_program_in_path("xdg-dbus-proxy"));
  if (!proxy) {
    *why = "xdg-dbus-proxy is not installed";
    return false;
  }
  return RunsUnderBubblewrap(bwrap.get(), why);
}

}  // namespace engine
