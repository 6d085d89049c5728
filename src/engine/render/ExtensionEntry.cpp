// The web-process extension's entry: WebKit loads the module from the
// engine's runtime folder into every web process and calls this first.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/TaskQueue.h"
#include "engine/render/RenderEngine.h"
#include "engine/render/RenderProcessApp.h"

namespace {

// The user data is "(sas)": the engine log's path and the browser process's
// command line.
CefRefPtr<CefCommandLine> ReadUserData(GVariant* user_data, std::string* log_path) {
  std::vector<std::string> argv{"renderer"};
  if (user_data && g_variant_is_of_type(user_data, G_VARIANT_TYPE("(sas)"))) {
    const char* path = nullptr;
    GVariantIter* iter = nullptr;
    g_variant_get(user_data, "(&sas)", &path, &iter);
    *log_path = path ? path : "";
    const char* arg = nullptr;
    argv.clear();
    while (g_variant_iter_next(iter, "&s", &arg)) argv.emplace_back(arg);
    g_variant_iter_free(iter);
  }
  std::vector<const char*> pointers;
  for (const auto& arg : argv) pointers.push_back(arg.c_str());
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::CreateFromArgv(static_cast<int>(pointers.size()), pointers.data());
  command_line->AppendSwitchWithValue("type", "renderer");
  return command_line;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                 GVariant* user_data) {
  engine::SetProcessRole(engine::ProcessRole::kRenderer);
  engine::SetMainThreadToCurrent();
  std::string log_path;
  CefRefPtr<CefCommandLine> command_line = ReadUserData(user_data, &log_path);
  engine::EngineLog::Get().Open(log_path, LOGSEVERITY_DEFAULT);
  engine::RenderEngine::Start(extension, CreateRenderProcessApp(), command_line);
}
