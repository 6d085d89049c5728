#include "engine/flash/FlashScheme.h"

#include <optional>

#include "engine/EngineLog.h"
#include "engine/GObjectPtr.h"
#include "engine/flash/FlashFiles.h"
#include "engine/flash/SchemeResponse.h"

namespace engine {
namespace {

// Every answer, refusals included, carries the CORS header: the emulator
// fetches from a page of another origin and must see the status.
void Finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, guint status,
            const char* content_type) {
  SchemeResponse(status, content_type)
      .Header("Access-Control-Allow-Origin", "*")
      .Header("Timing-Allow-Origin", "*")
      .Header("Cache-Control", "max-age=31536000, immutable")
      .Send(request, stream, length);
}

void Refuse(WebKitURISchemeRequest* request, guint status, const std::string& why) {
  LogEngine("WARNING", "Flash runtime request refused (" + why + "): " + webkit_uri_scheme_request_get_uri(request));
  auto empty = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new());
  Finish(request, empty.get(), 0, status, "text/plain");
}

}  // namespace

void FlashScheme::Register(WebKitWebContext* context, const std::string& folder) {
  webkit_web_context_register_uri_scheme(context, kScheme, &FlashScheme::OnRequest, new FlashScheme(folder),
                                         &FlashScheme::Destroy);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void FlashScheme::OnRequest(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<const FlashScheme*>(self)->Answer(request);
}

void FlashScheme::Destroy(gpointer self) {
  delete static_cast<FlashScheme*>(self);
}

void FlashScheme::Answer(WebKitURISchemeRequest* request) const {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || g_strcmp0(method, "GET") != 0) return Refuse(request, 405, "method");
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<std::string> file = ResolveFlashFile(folder_, path ? path : "");
  if (!file) return Refuse(request, 404, "not a runtime file");

  GObjectPtr<GFile> handle = GObjectPtr<GFile>::Adopt(g_file_new_for_path(file->c_str()));
  GError* error = nullptr;
  GObjectPtr<GFileInputStream> stream = GObjectPtr<GFileInputStream>::Adopt(g_file_read(handle.get(), nullptr, &error));
  GObjectPtr<GFileInfo> info;
  if (stream)
    info = GObjectPtr<GFileInfo>::Adopt(
        g_file_input_stream_query_info(stream.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &error));
  if (!stream || !info) {
    std::string why = error ? error->message : "unreadable";
    g_clear_error(&error);
    return Refuse(request, 404, why);
  }
  Finish(request, G_INPUT_STREAM(stream.get()), g_file_info_get_size(info.get()), 200, FlashContentType(*file));
}

}  // namespace engine
