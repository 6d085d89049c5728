/*
 * Ties a WebKit frame's end to its entry in the browser. A weak reference set at construction
 * reports that end, RenderEngine then releases the context and has the browser drop the entry, and
 * Detach cuts what is left. A holder may keep the object longer: it still answers with its
 * identifier and last known address, while loading and sending do nothing.
 */
#include "engine/render/PageFrame.h"

#include <string>
#include <utility>

#include "engine/CefProcessMessage.h"
#include "engine/render/PageBrowser.h"
#include "engine/render/RenderEngine.h"
#include "engine/render/ScriptContext.h"
#include "engine/render/ScriptValue.h"

namespace engine {

PageFrame::PageFrame(PageBrowser* browser, WebKitFrame* frame)
    : browser_(browser),
      frame_(frame),
      id_(static_cast<int64_t>(webkit_frame_get_id(frame))),
      is_main_(webkit_frame_is_main_frame(frame)) {
  g_object_weak_ref(G_OBJECT(frame_), &PageFrame::OnFrameDestroyed, this);
}

PageFrame::~PageFrame() {
  StopWatching();
}

void PageFrame::StopWatching() {
  // Clears the pointer as it unregisters, so a second call does nothing. Without this GLib would
  // later call back into a deleted PageFrame.
  if (frame_) g_object_weak_unref(G_OBJECT(std::exchange(frame_, nullptr)), &PageFrame::OnFrameDestroyed, this);
}

void PageFrame::OnFrameDestroyed(gpointer self, GObject*) {
  auto* frame = static_cast<PageFrame*>(self);
  // GLib drops a weak reference as it notifies, so StopWatching must find nothing left to undo.
  frame->frame_ = nullptr;
  // RemoveFrame gives up the table's reference, which may be the last.
  CefRefPtr<PageFrame> keep(frame);
  RenderEngine* engine = RenderEngine::Get();
  if (engine && frame->browser_) engine->ReleaseFrame(*frame->browser_, *frame);
}

CefString PageFrame::GetURL() {
  if (frame_) {
    const char* uri = webkit_frame_get_uri(frame_);
    // Remembered at each call, so once the frame is gone the answer is the address seen then, not
    // necessarily the last one loaded.
    url_ = uri ? uri : "";
  }
  return url_;
}

CefRefPtr<CefBrowser> PageFrame::GetBrowser() {
  return browser_;
}

FrameRef PageFrame::Ref() {
  return FrameRef{id_, is_main_, GetURL().ToString()};
}

void PageFrame::Detach() {
  StopWatching();
  browser_ = nullptr;
  json_parser_.reset();
  context_.reset();
}

JSCValue* PageFrame::JsonParser() {
  if (!json_parser_ && context_) json_parser_ = GObjectPtr<JSCValue>::Adopt(NewJsonParser(context_.get()));
  return json_parser_.get();
}

void PageFrame::LoadURL(const CefString& url) {
  if (!context_) return;
  // The page's own navigation: location.href in the frame's context.
  auto global = GObjectPtr<JSCValue>::Adopt(jsc_context_get_global_object(context_.get()));
  auto location = GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(global.get(), "location"));
  auto href = GObjectPtr<JSCValue>::Adopt(jsc_value_new_string(context_.get(), url.ToString().c_str()));
  if (jsc_value_is_object(location.get())) jsc_value_object_set_property(location.get(), "href", href.get());
  // An error from the assignment, such as for a malformed address, must not stay pending for later
  // script calls to pick up.
  jsc_context_clear_exception(context_.get());
}

void PageFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  RenderEngine* engine = RenderEngine::Get();
  if (target_process != PID_BROWSER || !message || !browser_ || !engine) return;
  engine->SendToBrowser(*browser_, Ref(), *message);
}

CefRefPtr<CefV8Context> PageFrame::GetV8Context() {
  return context_ ? ScriptContext::Wrap(context_.get()) : nullptr;
}

}  // namespace engine
