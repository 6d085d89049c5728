// The process-message codec on what a web process can send: any message
// name and any parameters, mostly the byte array the codec reads, sometimes
// a GVariant of any type. What decodes must encode and decode again to the
// same message.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/CefProcessMessage.h"
#include "engine/webkit/MessageCodec.h"

namespace {

bool SameValue(const CefListValue& a, const CefListValue& b, size_t i) {
  if (a.GetType(i) != b.GetType(i)) return false;
  switch (a.GetType(i)) {
    case VTYPE_BOOL:
      return a.GetBool(i) == b.GetBool(i);
    case VTYPE_INT:
      return a.GetInt(i) == b.GetInt(i);
    case VTYPE_DOUBLE: {
      // Bit for bit: NaNs included.
      const double x = a.GetDouble(i);
      const double y = b.GetDouble(i);
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case VTYPE_STRING:
      return a.GetString(i).ToString() == b.GetString(i).ToString();
    default:
      return true;
  }
}

void CheckRoundTrip(const std::string& name, const engine::FrameRef& frame, const CefProcessMessage& message) {
  GVariant* encoded = g_variant_ref_sink(engine::EncodeMessage(frame, message));
  engine::FrameRef again_frame;
  CefRefPtr<CefProcessMessage> again = engine::DecodeMessage(name.c_str(), encoded, &again_frame);
  g_variant_unref(encoded);
  if (!again) std::abort();
  if (again_frame.id != frame.id || again_frame.is_main != frame.is_main || again_frame.url != frame.url) std::abort();
  CefRefPtr<CefListValue> a = message.GetArgumentList();
  CefRefPtr<CefListValue> b = again->GetArgumentList();
  if (a->GetSize() != b->GetSize()) std::abort();
  for (size_t i = 0; i < a->GetSize(); ++i) {
    if (!SameValue(*a, *b, i)) std::abort();
  }
}

}  // namespace

// Input: one byte choosing the form, a message name up to the first NUL,
// then the parameters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool any_type = data[0] & 1;
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const size_t rest_size = size - 1;
  const void* nul = std::memchr(rest, 0, rest_size);
  const size_t name_size = nul ? static_cast<const char*>(nul) - rest : 0;
  const std::string name(rest, name_size);
  const char* params = nul ? rest + name_size + 1 : rest;
  const size_t params_size = rest_size - (params - rest);

  // The serialised form of any type ("v" holds a type and a value) is read
  // from a copy that GLib owns, aligned as it needs.
  GBytes* bytes = g_bytes_new(params, params_size);
  GVariant* parameters =
      any_type ? g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE)
               : g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, FALSE);
  g_bytes_unref(bytes);
  g_variant_ref_sink(parameters);
  GVariant* inner = any_type ? g_variant_get_variant(parameters) : g_variant_ref(parameters);

  engine::FrameRef frame;
  CefRefPtr<CefProcessMessage> message = engine::DecodeMessage(name.c_str(), inner, &frame);
  if (message) {
    if (message->GetName().ToString() != CefString(name).ToString()) std::abort();
    CheckRoundTrip(name, frame, *message);
  }
  (void)engine::IsEngineMessage(name.c_str());
  g_variant_unref(inner);
  g_variant_unref(parameters);
  return 0;
}
