#pragma once

#include <string>

#include "base/WeakCallback.h"

struct CefSettings;
struct CefStartError;

namespace dor_eved {

// The engine's process-level life: the runtime folder and the search path,
// the engine's start and shut-down, the count of live browsers and the quit
// request that waits for them. One per process.
class CefManager : public virtual base::SupportWeakCallback {
 public:
  // Created on first use; safe against concurrent first use.
  static CefManager* GetInstance();

  // Main thread, first thing in every process. Checks the engine runtime
  // folder (program folder + "cef") and puts it in front of the search path;
  // when it is missing, tells the player and ends the process with code 0.
  void PrepareRuntimeFolder();
  // The same for a given program folder (ending with a separator). False,
  // with nothing changed, when its "cef" is missing or not a directory.
  bool PrepareRuntimeFolderIn(const std::u16string& program_folder);

  // The engine data folder, with its trailing separator: "cef_temp" beside
  // the executable, or the player's own when the program folder is not
  // writable by the player (an installed client).
  std::u16string DefaultDataFolder() const;

  // Main thread, in the browser process, before anything starts a thread:
  // sets what the engine's web processes take from the environment for the
  // engine data folder |data_folder|.
  void PrepareWebProcessEnvironment(const std::u16string& data_folder);

  // Main thread. False in an engine sub-process and when the engine does not
  // start; the settings are filled only in the browser process. From here
  // on the engine posts its UI-thread tasks to the UI loop (thread 0).
  bool Initialize(const std::u16string& data_folder, CefSettings& settings);
  // Why Initialize returned false in the browser process (nothing in a
  // sub-process or after a start).
  const CefStartError& StartError() const;
  // Main thread, after the UI loop has ended.
  void Shutdown();

  // UI thread only.
  void AddBrowser();
  void RemoveBrowser();
  int browser_count() const { return browser_count_; }
  // Ends the UI loop with |exit_code| once no browser is left, checking
  // again every 500 ms. UI thread.
  void RequestQuit(int exit_code);

  // Any thread.
  bool IsOffscreenRendering() const { return offscreen_rendering_; }

  // Fills the engine settings for the data folder (with its trailing
  // separator), creating the folder when it is missing. A folder (or log)
  // that cannot be written is said on standard error; the engine runs on
  // without keeping the player's data.
  void FillSettings(const std::u16string& data_folder, CefSettings& settings);
  // The data folder FillSettings found unwritable; empty when it was fine.
  const std::u16string& unwritable_data_folder() const { return unwritable_data_folder_; }

 protected:
  CefManager() = default;
  ~CefManager() override = default;

 private:
  int browser_count_ = 0;
  std::u16string unwritable_data_folder_;
  bool offscreen_rendering_ = true;
};

}  // namespace dor_eved
