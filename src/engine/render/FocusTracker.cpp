#include "engine/render/FocusTracker.h"

#include <string>

#include "engine/CefDOMNode.h"
#include "engine/render/RenderEngine.h"
#include "engine/render/ScriptValue.h"

namespace engine {
namespace {

// Runs in the isolated world of every frame. Editable: what takes typed text
// (text-like inputs and text areas that are neither read-only nor disabled,
// and contenteditable content). A focusout without a new target means focus
// left every element. Only events the engine raised count: a page can
// dispatch its own "load" or "focusin" at will, and those reach this world's
// listeners too (isTrusted cannot be forged).
constexpr char kWatchScript[] = R"JS((function (report) {
  const textTypes = ['', 'text', 'search', 'url', 'tel', 'email', 'password', 'number', 'date',
                     'datetime-local', 'month', 'time', 'week'];
  function editable(e) {
    if (!e || !e.tagName) return false;
    if (e.isContentEditable) return true;
    if (e.tagName === 'TEXTAREA') return !e.readOnly && !e.disabled;
    if (e.tagName === 'INPUT')
      return textTypes.indexOf((e.getAttribute('type') || '').toLowerCase()) >= 0 && !e.readOnly && !e.disabled;
    return false;
  }
  window.addEventListener('focusin', (ev) => {
    if (ev.isTrusted) report('focus', editable(ev.target), ev.target.tagName || '', 0);
  }, true);
  window.addEventListener('focusout', (ev) => {
    if (ev.isTrusted && !ev.relatedTarget) report('blur', false, '', 0);
  }, true);
  window.addEventListener('load', (ev) => {
    if (!ev.isTrusted) return;
    let status = 0;
    try {
      const entry = performance.getEntriesByType('navigation')[0];
      if (entry && entry.responseStatus) status = entry.responseStatus;
    } catch (e) {}
    report('load', false, '', status);
  });
})(__kestrune_report); delete globalThis.__kestrune_report;)JS";

class FocusedNode : public CefDOMNode {
 public:
  FocusedNode(bool editable, std::string tag) : editable_(editable), tag_(std::move(tag)) {}
  bool IsEditable() override { return editable_; }
  bool IsElement() override { return true; }
  CefString GetElementTagName() override { return tag_; }

 private:
  bool editable_;
  std::string tag_;
  IMPLEMENT_REFCOUNTING(FocusedNode);
};

struct FrameKey {
  uint64_t page_id;
  int64_t frame_id;
};

std::string StringOf(JSCValue* value) {
  char* text = jsc_value_to_string(value);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// report(kind, editable, tag, status), from the isolated world.
void Report(GPtrArray* arguments, gpointer data) {
  auto* key = static_cast<FrameKey*>(data);
  RenderEngine* engine = RenderEngine::Get();
  PageBrowser* browser = engine ? engine->FindBrowser(key->page_id) : nullptr;
  PageFrame* frame = browser ? browser->FindFrame(key->frame_id) : nullptr;
  if (!frame || !arguments || arguments->len < 4) return;
  auto arg = [arguments](guint i) { return static_cast<JSCValue*>(g_ptr_array_index(arguments, i)); };
  std::string kind = StringOf(arg(0));
  CefRefPtr<PageBrowser> keep(browser);
  CefRefPtr<PageFrame> frame_ref(frame);
  if (kind == "load") {
    if (frame->IsMain()) return;  // the browser process sees its own main frame load
    CefRefPtr<CefProcessMessage> loaded = CefProcessMessage::Create(kFrameLoaded);
    loaded->GetArgumentList()->SetInt(0, jsc_value_to_int32(arg(3)));
    engine->SendToBrowser(*browser, frame->Ref(), *loaded);
    return;
  }
  CefRefPtr<CefRenderProcessHandler> handler = engine->handler();
  if (!handler) return;
  CefRefPtr<CefDOMNode> node;
  if (kind == "focus") node = new FocusedNode(jsc_value_to_boolean(arg(1)), StringOf(arg(2)));
  handler->OnFocusedNodeChanged(keep, frame_ref, node);
}

}  // namespace

FocusTracker::FocusTracker()
    : world_(GObjectPtr<WebKitScriptWorld>::Adopt(webkit_script_world_new_with_name("kestrune-engine"))) {
  g_signal_connect(world_.get(), "window-object-cleared", G_CALLBACK(&OnWindowObjectCleared), this);
}

void FocusTracker::OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                         gpointer) {
  auto context = GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto* key = new FrameKey{webkit_web_page_get_id(page), static_cast<int64_t>(webkit_frame_get_id(frame))};
  auto report = GObjectPtr<JSCValue>::Adopt(jsc_value_new_function_variadic(
      context.get(), "__kestrune_report", G_CALLBACK(&Report), key,
      [](gpointer data) { delete static_cast<FrameKey*>(data); }, G_TYPE_NONE));
  jsc_context_set_value(context.get(), "__kestrune_report", report.get());
  auto result = GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context.get(), kWatchScript, -1));
  jsc_context_clear_exception(context.get());
}

}  // namespace engine
