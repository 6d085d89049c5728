// The process entry. The same executable is the browser process when a player
// starts it and one of the engine's sub-processes when the engine does.

#include <string>

#include "app/AccountInstance.h"
#include "app/CommandLine.h"
#include "app/MainThread.h"
#include "app/StartFailure.h"
#include "browser/CefManager.h"
#include "engine/CefTypes.h"
#include "platform/Ole.h"
#include "platform/Paths.h"
#include "platform/SettingsWriter.h"
#include "platform/UiInit.h"
#include "platform/UserFolders.h"

int main(int argc, char** argv) {
  platform::SelectX11Backend();  // Before anything may open a display.
  CommandLine command_line = ParseCommandLine(argc, argv);
  if (command_line.action != CommandLine::Action::kRun && command_line.action != CommandLine::Action::kSubProcess)
    return RunCommandLineAction(command_line);

  auto* manager = dor_eved::CefManager::GetInstance();
  manager->PrepareRuntimeFolder();  // Ends the process when "cef" is missing.

  if (platform::OleInitialize() < 0) return 0;

  CefSettings settings;
  settings.size = sizeof(CefSettings);
  std::u16string data_folder = command_line.profile.empty()
                                   ? manager->DefaultDataFolder()
                                   : platform::EngineDataFolder(platform::GetProgramFolder(), command_line.profile);
  // The environment is changed only while this is the process's one thread
  // of ours: the account's socket below starts GLib's thread pool, the engine
  // GTK's threads and the socket relay. (JavaScriptCore's memory scavenger
  // starts as its library loads and never reads the environment.)
  if (command_line.action == CommandLine::Action::kRun) manager->PrepareWebProcessEnvironment(data_folder);
  // One client per account: a second engine on its data folder would spoil it.
  AccountInstance instance;
  int exit_code = 0;
  if (command_line.action == CommandLine::Action::kRun && !instance.Claim(data_folder, &exit_code)) return exit_code;
  bool started = manager->Initialize(data_folder, settings);
  data_folder.clear();

  if (started) {
    MainThread main_thread(command_line.profile);
    main_thread.RunOnCurrentThreadWithLoop(base::MessageLoop::Kind::kUI);
    platform::SettingsWriter::Get().Flush();  // The player's last changes.
    manager->Shutdown();
    platform::OleUninitialize();
  } else {
    // Nothing to report in an engine sub-process, whose work is done.
    exit_code = ReportStartFailure(manager->StartError(), settings.log_file.ToString());
  }

  CefClearSettings(settings);
  return exit_code;
}
