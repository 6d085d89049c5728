#include "browser/CefManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/ThreadManager.h"
#include "browser/ClientApp.h"
#include "engine/CefLifecycle.h"
#include "engine/CefTypes.h"
#include "engine/UiTaskRunner.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"

namespace dor_eved {

namespace {

// The search path is read into a buffer of this many characters; a value
// that does not fit with its terminator counts as empty.
constexpr size_t kSearchPathBufferSize = 4096;
constexpr std::chrono::milliseconds kQuitRecheckDelay{500};

// The engine's UI tasks join the application's UI loop, so that its reports
// and the handlers' posted notifications run in one order.
class UiLoopRunner final : public engine::UiTaskRunner {
 public:
  bool PostTask(CefClosure task) override { return base::ThreadManager::PostTask(base::kThreadUI, std::move(task)); }
  bool PostDelayedTask(CefClosure task, int64_t delay_ms) override {
    return base::ThreadManager::PostDelayedTask(base::kThreadUI, std::move(task),
                                                std::chrono::milliseconds(delay_ms));
  }
};

UiLoopRunner g_ui_loop_runner;

std::u16string ReadSearchPath() {
  auto value = platform::GetEnvironmentVariable(platform::SearchPathVariableName());
  if (!value || value->size() + 1 > kSearchPathBufferSize) return {};
  return *value;
}

}  // namespace

CefManager* CefManager::GetInstance() {
  // Leaked on purpose: it must outlive every posted quit re-check.
  static CefManager* instance = new CefManager();
  return instance;
}

void CefManager::PrepareRuntimeFolder() {
  if (PrepareRuntimeFolderIn(platform::GetProgramFolder())) return;
  platform::ShowMessageBox(u"提示", u"请解压Cef.rar压缩包");
  std::exit(0);
}

bool CefManager::PrepareRuntimeFolderIn(const std::u16string& program_folder) {
  std::u16string old_path = ReadSearchPath();
  std::u16string runtime_folder = program_folder + u"cef";
  if (!platform::DirectoryExists(runtime_folder)) return false;

  // An empty entry in a search path means the current directory here, so an
  // empty old value adds no separator after the runtime folder.
  std::u16string path = runtime_folder;
  if (!old_path.empty()) path += platform::SearchPathSeparator() + old_path;
  platform::SetEnvironmentVariable(platform::SearchPathVariableName(), path);
  platform::SetEnvironmentVariable(u"ComSpec", runtime_folder + u"/dummy_cmd.exe");
  return true;
}

namespace {

// The folder takes new files, and the engine's log, when it is there
// already, can be appended to (an earlier run as another user may own it).
bool DataFolderWritable(const std::u16string& data_folder) {
  return platform::DirectoryExists(data_folder) && platform::CanWriteInFolder(data_folder) &&
         (!platform::PathExists(data_folder + u"cef.log") || platform::CanAppendToFile(data_folder + u"cef.log"));
}

}  // namespace

std::u16string CefManager::DefaultDataFolder() const {
  return platform::EngineDataFolder(platform::GetProgramFolder());
}

namespace {

std::u16string CachePath(const std::u16string& data_folder) { return data_folder + u"CefLocalStorage"; }

}  // namespace

void CefManager::PrepareWebProcessEnvironment(const std::u16string& data_folder) {
  // The client always asks for Flash (ClientApp's switches).
  CefPrepareProcessEnvironment(platform::ToUtf8(CachePath(data_folder)), true);
}

bool CefManager::Initialize(const std::u16string& data_folder, CefSettings& settings) {
  offscreen_rendering_ = false;
  CefMainArgs args;  // The engine reads the process's own command line.
  CefRefPtr<ClientApp> app(new ClientApp(offscreen_rendering_));
  if (CefExecuteProcess(args, app.get(), nullptr) >= 0) return false;
  FillSettings(data_folder, settings);
  engine::SetUiTaskRunner(&g_ui_loop_runner);
  if (CefInitialize(args, settings, app.get(), nullptr)) return true;
  engine::SetUiTaskRunner(nullptr);
  return false;
}

const CefStartError& CefManager::StartError() const { return CefGetStartError(); }

void CefManager::FillSettings(const std::u16string& data_folder, CefSettings& settings) {
  if (!platform::DirectoryExists(data_folder)) platform::CreateDirectoryTree(data_folder);
  unwritable_data_folder_.clear();
  if (!DataFolderWritable(data_folder)) {
    unwritable_data_folder_ = data_folder;
    std::fprintf(stderr, "kestrune: cannot write to the data folder %s; the login and the log are not kept\n",
                 platform::ToUtf8(data_folder).c_str());
  }
  settings.no_sandbox = 1;
  settings.cache_path = CefString(CachePath(data_folder));
  settings.log_file = CefString(data_folder + u"cef.log");
  settings.multi_threaded_message_loop = 1;
  settings.windowless_rendering_enabled = offscreen_rendering_ ? 1 : 0;
  settings.game_socket_endpoints = CefString(KESTRUNE_GAME_SOCKETS);
  // The game's own pages and the platform's main site; not payment, nor
  // anything they embed.
  settings.game_socket_sites = CefString(KESTRUNE_GAME_SOCKET_SITES);
  settings.game_socket_ports = CefString(KESTRUNE_GAME_SOCKET_PORTS);
}

void CefManager::Shutdown() {
  CefShutdown();
  engine::SetUiTaskRunner(nullptr);
}

void CefManager::AddBrowser() { ++browser_count_; }

void CefManager::RemoveBrowser() { --browser_count_; }

void CefManager::RequestQuit(int exit_code) {
  if (browser_count_ == 0) {
    base::ThreadManager::PostTask(base::kThreadUI, [exit_code] { platform::PostQuitMessage(exit_code); });
    return;
  }
  base::ThreadManager::PostDelayedTask(
      base::kThreadUI, ToWeakCallback([this, exit_code] { RequestQuit(exit_code); }), kQuitRecheckDelay);
}

}  // namespace dor_eved
