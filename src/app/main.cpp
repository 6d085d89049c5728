// The process entry. The same executable is the browser process when a player
// starts it and one of the engine's sub-processes when the engine does.

#include <string>

#include "app/MainThread.h"
#include "browser/CefManager.h"
#include "engine/CefTypes.h"
#include "platform/Ole.h"

int main(int, char**) {
  auto* manager = dor_eved::CefManager::GetInstance();
  manager->PrepareRuntimeFolder();  // Ends the process when "cef" is missing.

  if (platform::OleInitialize() < 0) return 0;

  CefSettings settings;
  settings.size = sizeof(CefSettings);
  std::u16string data_folder = manager->DefaultDataFolder();
  bool started = manager->Initialize(data_folder, settings);
  data_folder.clear();

  if (started) {
    MainThread main_thread;
    main_thread.RunOnCurrentThreadWithLoop(base::MessageLoop::Kind::kUI);
    manager->Shutdown();
    platform::OleUninitialize();
  }

  CefClearSettings(settings);
  return 0;
}
