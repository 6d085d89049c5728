// The web-process extension's entry: WebKit loads the module from the
// engine's runtime folder into every web process and calls this first.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/webkit/TaskQueue.h"
#include "engine/render/RenderEngine.h"
#include "engine/RenderProcessApp.h"

namespace {

// The user data is "(sas)": the engine log's path (empty: forward the lines)
// and the browser process's command line.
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

// Sends |line| to the browser process from the main thread, where WebKit
// takes messages; log handlers run on any thread. Always from the loop,
// never inside the call that logged; what the sending itself logs is
// dropped, so that no line begets another.
void ForwardLine(WebKitWebExtension* extension, const std::string& line) {
  static thread_local bool sending = false;
  if (sending) return;
  struct Pending {
    WebKitWebExtension* extension;
    std::string line;
  };
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        sending = true;
        webkit_web_extension_send_message_to_context(
            pending->extension, webkit_user_message_new(engine::kLogLine, g_variant_new_string(pending->line.c_str())),
            nullptr, nullptr, nullptr);
        sending = false;
        return G_SOURCE_REMOVE;
      },
      new Pending{extension, line}, [](gpointer data) { delete static_cast<Pending*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                 GVariant* user_data) {
  engine::SetProcessRole(engine::ProcessRole::kRenderer);
  engine::SetMainThreadToCurrent();
  std::string log_path;
  CefRefPtr<CefCommandLine> command_line = ReadUserData(user_data, &log_path);
  // Without a path (a process in WebKit's sandbox, which would write into a
  // file of its own there) the lines go to the browser process.
  if (log_path.empty() || !engine::EngineLog::Get().Open(log_path, LOGSEVERITY_DEFAULT))
    engine::EngineLog::Get().Forward([extension](const std::string& line) { ForwardLine(extension, line); },
                                     LOGSEVERITY_DEFAULT);
  engine::RenderEngine::Start(extension, CreateRenderProcessApp(), command_line);
}
