#include "engine/webkit/SpareView.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/webkit/MessageCodec.h"
#include "engine/webkit/WebProcessId.h"

namespace engine {

SpareView::SpareView(WebKitWebView* view) : view_(GObjectPtr<WebKitWebView>::Retain(view)) {
  handlers_[0] = g_signal_connect(view, "user-message-received", G_CALLBACK(&OnUserMessage), this);
  handlers_[1] = g_signal_connect(view, "web-process-terminated", G_CALLBACK(&OnProcessTerminated), this);
  // A message to the page starts the web process without a navigation:
  // nothing is committed, so the first page the browser loads has no step
  // back (a blank page loaded here would be one). WebKit keeps the process
  // for that first page, whatever its site. The render half answers a ping
  // on its own. (A script would do too, but its answer, asked for or not,
  // is read by a script engine WebKit then keeps in this process.)
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(kProcessPing, nullptr), nullptr, &OnAnswered,
                                       nullptr);
}

SpareView::~SpareView() {
  Disconnect();
  // Never a browser's: nobody else will close it, and its web process ends
  // with it.
  if (view_ && !taken_) gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

void SpareView::Disconnect() {
  if (!view_) return;
  for (gulong& handler : handlers_)
    if (handler) g_signal_handler_disconnect(view_.get(), std::exchange(handler, 0));
}

GObjectPtr<WebKitWebView> SpareView::Take() {
  taken_ = true;
  return view_;
}

void SpareView::HandOver(const std::function<void(WebKitUserMessage*)>& deliver) {
  Disconnect();
  std::vector<GObjectPtr<WebKitUserMessage>> held = std::move(held_);
  for (const auto& message : held) deliver(message.get());
}

gboolean SpareView::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  auto* spare = static_cast<SpareView*>(self);
  const char* name = webkit_user_message_get_name(message);
  if (name && std::string(name) == kPageProcess) {
    FrameRef ref;
    CefRefPtr<CefProcessMessage> decoded = DecodeMessage(name, webkit_user_message_get_parameters(message), &ref);
    if (decoded) {
      CefRefPtr<CefListValue> args = decoded->GetArgumentList();
      spare->pid_ = ProcessIdHere(args->GetInt(0), args->GetString(1).ToString());
    }
  }
  // Held with its reference: a message that waits for a reply gets it from
  // the browser.
  spare->held_.push_back(GObjectPtr<WebKitUserMessage>::Retain(message));
  return TRUE;
}

void SpareView::OnAnswered(GObject* view, GAsyncResult* result, gpointer) {
  // The render half's announcement tells more: which process this is.
  GError* error = nullptr;
  WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (answer) g_object_unref(answer);
  if (error) g_error_free(error);
}

void SpareView::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* spare = static_cast<SpareView*>(self);
  spare->ended_ = true;
  if (!spare->taken_) LogEngine("INFO", "The spare view's web process " + std::to_string(spare->pid_) + " ended");
}

}  // namespace engine
