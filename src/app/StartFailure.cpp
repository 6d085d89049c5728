/*
 * Maps the engine's start failure to an exit code and a message fit for the case. Both failures
 * are written to standard error, but only an engine failure also opens a dialog, since without a
 * display none could appear.
 */
#include "app/StartFailure.h"

#include <cstdio>

#include "engine/CefLifecycle.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace {

constexpr int kStartFailedExitCode = 1;

// What the windows need, and how a player gets it.
constexpr const char kDisplayHelp[] =
    "kestrune: the client's windows need an X server. Start it in an X11 session, or in a Wayland session "
    "with XWayland (GNOME and KDE start XWayland by themselves; with another compositor install the "
    "\"xwayland\" package and enable it there), with DISPLAY naming that X display (for example DISPLAY=:0).\n";

// The details are joined as UTF-8 and converted once, then put below the text for the player.
void ShowEngineFailureDialog(const CefStartError& error, const std::string& log_file) {
  std::u16string details = platform::FromUtf8("Details for support: " + error.details + "\nEngine log: " + log_file);
  platform::ShowMessageBox(u"提示", u"游戏引擎无法启动，请重新解压或重新安装客户端。\n\n" + details,
                           platform::MessageBoxIcon::kError);
}

}  // namespace

int ReportStartFailure(const CefStartError& error, const std::string& log_file) {
  switch (error.failure) {
    case CefStartFailure::kNone:
      return 0;
    case CefStartFailure::kNoDisplay:
      std::fprintf(stderr, "kestrune: cannot start: %s.\n%s", error.details.c_str(), kDisplayHelp);
      return kStartFailedExitCode;
    case CefStartFailure::kEngine:
      std::fprintf(stderr, "kestrune: the engine could not start: %s (engine log: %s)\n", error.details.c_str(),
                   log_file.c_str());
      ShowEngineFailureDialog(error, log_file);
      return kStartFailedExitCode;
  }
  // Reached only by a value outside the enumerators; it counts as a failure.
  return kStartFailedExitCode;
}
