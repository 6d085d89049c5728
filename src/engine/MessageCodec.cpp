/*
 * Packs a process message and its frame into one GVariant of type "(xbsav)" and unpacks it again.
 * The tuple holds the frame's id, main flag and address, then the arguments, each boxed as a
 * variant so that its own type travels with it. The message name is not inside and must be passed
 * to DecodeMessage separately.
 */
#include "engine/MessageCodec.h"

#include <cstring>

namespace engine {
namespace {

GVariant* EncodeValue(const CefListValue& list, size_t index) {
  switch (list.GetType(index)) {
    case VTYPE_BOOL:
      return g_variant_new_boolean(list.GetBool(index));
    case VTYPE_INT:
      return g_variant_new_int32(list.GetInt(index));
    case VTYPE_DOUBLE:
      return g_variant_new_double(list.GetDouble(index));
    case VTYPE_STRING:
      return g_variant_new_string(list.GetString(index).ToString().c_str());
    default:
      // An empty maybe stands for null: it matches none of the types DecodeValue tests, so it ends
      // in SetNull.
      return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
  }
}

void DecodeValue(GVariant* value, CefListValue& list, size_t index) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
    list.SetBool(index, g_variant_get_boolean(value));
  else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
    list.SetInt(index, g_variant_get_int32(value));
  else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
    list.SetDouble(index, g_variant_get_double(value));
  else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    list.SetString(index, CefString(std::string(g_variant_get_string(value, nullptr))));
  else
    list.SetNull(index);
}

}  // namespace

GVariant* EncodeMessage(const FrameRef& frame, const CefProcessMessage& message) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("av"));
  CefRefPtr<CefListValue> list = message.GetArgumentList();
  for (size_t i = 0; i < list->GetSize(); ++i) g_variant_builder_add(&arguments, "v", EncodeValue(*list, i));
  // Building the tuple consumes the arguments builder, and the result is a floating reference.
  return g_variant_new("(xbsav)", static_cast<gint64>(frame.id), frame.is_main, frame.url.c_str(), &arguments);
}

CefRefPtr<CefProcessMessage> DecodeMessage(const char* name, GVariant* parameters, FrameRef* frame) {
  // The full type is checked before unpacking because g_variant_get requires a matching format. On
  // a mismatch |frame| stays untouched.
  if (!name || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xbsav)"))) return nullptr;
  gint64 id = 0;
  gboolean is_main = FALSE;
  const char* url = nullptr;
  GVariantIter* iter = nullptr;
  // With "&s" the address is borrowed from |parameters|, so FrameRef gets it while they are alive;
  // the iterator is allocated and freed below.
  g_variant_get(parameters, "(xb&sav)", &id, &is_main, &url, &iter);
  if (frame) *frame = FrameRef{id, is_main != FALSE, url ? url : ""};
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(std::string(name));
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  GVariant* value = nullptr;
  for (size_t index = 0; g_variant_iter_next(iter, "v", &value); ++index) {
    DecodeValue(value, *list, index);
    g_variant_unref(value);
  }
  g_variant_iter_free(iter);
  return message;
}

// The byte taken off sizeof is the terminating NUL, so names that continue after the prefix match.
bool IsEngineMessage(const char* name) {
  return name && strncmp(name, kEnginePrefix, sizeof kEnginePrefix - 1) == 0;
}

}  // namespace engine
