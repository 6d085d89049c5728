// A bare WebKit web-process extension: the page function bareCall(callback)
// sends a user message to the UI process and calls |callback| with the
// reply. The baseline for what the engine's messages and the script
// bridge's round trip cost.
#include <webkit2/webkit-web-extension.h>

namespace {

struct Call {
  JSCValue* callback;
};

void OnReply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<Call*>(data);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
  JSCValue* value = jsc_value_function_call(call->callback, G_TYPE_NONE);
  if (value) g_object_unref(value);
  if (reply) g_object_unref(reply);
  g_object_unref(call->callback);
  delete call;
}

void BareCall(JSCValue* callback, gpointer page) {
  auto* call = new Call{JSC_VALUE(g_object_ref(callback))};
  webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), webkit_user_message_new("bare", nullptr), nullptr,
                                       &OnReply, call);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, "bareCall", G_CALLBACK(&BareCall), page, nullptr, G_TYPE_NONE,
                                              1, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "bareCall", function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(&OnWindowObjectCleared),
                   nullptr);
}
