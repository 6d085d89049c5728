#include "engine/flash/FlashScheme.h"

#include <optional>

#include "engine/EngineLog.h"
#include "engine/webkit/GObjectPtr.h"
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
  // The context owns the handler and releases it through Destroy.
  webkit_web_context_register_uri_scheme(context, kScheme, &FlashScheme::OnRequest, new FlashScheme(folder),
                                         &FlashScheme::Destroy);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Lets https pages load the emulator without it counting as mixed content; the next call lets
  // them fetch it across origins.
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

  // The file mapped, answered from memory: WebKit reads a scheme's body in
  // small pieces, which a file stream would take one by one on a worker
  // thread and back (some 1,700 hops for the emulator's WebAssembly); from
  // memory each comes at once, and the file is read only as it is sent.
  GError* error = nullptr;
  GMappedFile* mapped = g_mapped_file_new(file->c_str(), FALSE, &error);
  if (!mapped) {
    std::string why = error ? error->message : "unreadable";
    g_clear_error(&error);
    return Refuse(request, 404, why);
  }
  GBytes* bytes = g_mapped_file_get_bytes(mapped);
  g_mapped_file_unref(mapped);
  gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
  auto stream = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  Finish(request, stream.get(), length, 200, FlashContentType(*file));
}

}  // namespace engine
