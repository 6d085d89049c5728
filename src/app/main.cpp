// The process entry. The same executable is the browser process when a player
// starts it and one of the engine's sub-processes when the engine does.

#include <string>

#include "app/MainThread.h"
#include "app/StartFailure.h"
#include "browser/CefManager.h"
#include "engine/CefTypes.h"
#include "platform/Ole.h"
#include "platform/UiInit.h"

int main(int, char**) {
  platform::SelectX11Backend();  // Before anything may open a display.
  auto* manager = dor_eved::CefManager::GetInstance();
  manager->PrepareRuntimeFolder();  // Ends the process when "cef" is missing.

  if (platform::OleInitialize() < 0) return 0;

  CefSettings settings;
  settings.size = sizeof(CefSettings);
  std::u16string data_folder = manager->DefaultDataFolder();
  bool started = manager->Initialize(data_folder, settings);
  data_folder.clear();

  int exit_code = 0;
  if (started) {
    MainThread main_thread;
    main_thread.RunOnCurrentThreadWithLoop(base::MessageLoop::Kind::kUI);
    manager->Shutdown();
    platform::OleUninitialize();
  } else {
    // Nothing to report in an engine sub-process, whose work is done.
    exit_code = ReportStartFailure(manager->StartError(), settings.log_file.ToString());
  }

  CefClearSettings(settings);
  return exit_code;
}
