#pragma once

#include <string>

#include "base/FrameworkThread.h"

// The browser process's UI thread. The entry runs it on the main thread with
// a UI loop: the start hook registers the thread, starts the window toolkit
// and opens the start window; the exit hook shuts the toolkit down once the
// loop has ended.
class MainThread : public base::FrameworkThread {
 public:
  // |account|: the profile the windows are opened for (empty: the default account).
  explicit MainThread(std::u16string account = {});
  ~MainThread() override;

 private:
  // base::FrameworkThread hooks, run on the UI thread:
  void Init() override;
  void Cleanup() override;

  // Starts the window toolkit on the program's resource folders.
  void StartToolkit(const std::u16string& resource_root);
  // Opens the start window; when it cannot be created, ends the UI loop so
  // that the entry shuts down as usual instead of idling with no window.
  void OpenStartWindow();
  void StopToolkit();

  std::u16string account_;
};
