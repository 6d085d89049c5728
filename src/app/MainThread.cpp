/*
 * Ties the window toolkit's life to the UI loop: Init runs before the loop and Cleanup after it,
 * in reverse order of setup.
 */
#include "app/MainThread.h"

#include <utility>

#include "base/ThreadManager.h"
#include "forms/BasicForm.h"
#include "platform/MessageQueue.h"
#include "platform/Paths.h"
#include "skin/layout/Toolkit.h"

MainThread::MainThread(std::u16string account) : FrameworkThread("MainThread"), account_(std::move(account)) {}

MainThread::~MainThread() = default;

void MainThread::Init() {
  // Comes first, so that tasks posted to kThreadUI while the toolkit and the window start can find
  // this thread.
  base::ThreadManager::RegisterThread(base::kThreadUI);
  std::u16string program_folder = platform::GetProgramFolder();
  StartToolkit(program_folder + u"resources/");
  OpenStartWindow();
}

void MainThread::Cleanup() {
  // The toolkit goes down while the thread is still registered.
  StopToolkit();
  SetThreadWasQuitProperly(true);
  base::ThreadManager::UnregisterThread();
}

void MainThread::StartToolkit(const std::u16string& resource_root) {
  ui::Toolkit::Startup(resource_root, u"themes/default", u"lang/zh_CN");
}

void MainThread::StopToolkit() { ui::Toolkit::Shutdown(); }

void MainThread::OpenStartWindow() {
  if (!dor_eved::BasicForm::Open(account_)) {
    // The layout error has been shown; with no start window nothing would
    // ever end the loop.
    platform::PostQuitMessage(0);
  }
}
