/*
 * Gathers status, type and headers, then hands them to WebKit together with a body stream. The
 * headers belong to this object until Send gives them away, so extra headers must be added before
 * it and one object answers one request.
 */
#include "engine/flash/SchemeResponse.h"

#include <utility>

#include "engine/webkit/GObjectPtr.h"

namespace engine {

SchemeResponse::SchemeResponse(guint status, const std::string& content_type)
    : status_(status), content_type_(content_type), headers_(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE)) {
  soup_message_headers_set_content_type(headers_, content_type_.c_str(), nullptr);
}

SchemeResponse::~SchemeResponse() {
  if (headers_) soup_message_headers_unref(headers_);
}

SchemeResponse& SchemeResponse::Header(const char* name, const std::string& value) {
  // Appends rather than replaces, so a name given twice is sent with both values.
  soup_message_headers_append(headers_, name, value.c_str());
  return *this;
}

void SchemeResponse::Send(WebKitURISchemeRequest* request, GInputStream* body, gint64 length) {
  auto response = GObjectPtr<WebKitURISchemeResponse>::Adopt(webkit_uri_scheme_response_new(body, length));
  webkit_uri_scheme_response_set_status(response.get(), status_, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type_.c_str());
  // Leaving null behind keeps the destructor from releasing headers that WebKit now owns.
  webkit_uri_scheme_response_set_http_headers(response.get(), std::exchange(headers_, nullptr));  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void SchemeResponse::SendEmpty(WebKitURISchemeRequest* request) {
  auto empty = GObjectPtr<GInputStream>::Adopt(g_memory_input_stream_new());
  Send(request, empty.get(), 0);
}

}  // namespace engine
