#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

namespace engine {

// The answer to a request of one of the engine's own address schemes: its
// status, type and headers, then its body. WebKit takes the type from the
// headers once a scheme gives headers of its own, so both carry it.
class SchemeResponse {
 public:
  SchemeResponse(guint status, const std::string& content_type);
  ~SchemeResponse();
  SchemeResponse(const SchemeResponse&) = delete;
  SchemeResponse& operator=(const SchemeResponse&) = delete;

  SchemeResponse& Header(const char* name, const std::string& value);
  // Answers |request| with |body| (|length| bytes, -1 when not known) and
  // ends this response.
  void Send(WebKitURISchemeRequest* request, GInputStream* body, gint64 length);
  // Answers |request| with no body.
  void SendEmpty(WebKitURISchemeRequest* request);

 private:
  guint status_;
  std::string content_type_;
  SoupMessageHeaders* headers_;
};

}  // namespace engine
