#pragma once

#include <string>

namespace engine {

// WebKit's sandbox for its web processes: each runs under bubblewrap in
// namespaces of its own, sees the system's files read-only and no more of
// the player's files than the paths given to it, and reaches the session's
// D-Bus only through xdg-dbus-proxy. Pages and advertisements then render
// without the player's rights. A machine may not be able to run it (no
// bubblewrap, no proxy, no user namespaces in a container); WebKit would then
// fail to start any web process, so the machine is asked first.
class WebProcessSandbox {
 public:
  // Whether this machine runs the sandbox: both programs are there and
  // bubblewrap sets up the namespaces WebKit asks for. When not, |why| says
  // why (English, for the log). Runs bubblewrap once; a few milliseconds.
  static bool Available(std::string* why);
};

}  // namespace engine
