/*
 * Ties WebKit's pages, frames and script contexts in a web process to the application's render
 * process handler, and carries messages between that process and the browser process. Start builds
 * one engine, whose signal handlers then drive the rest: a new page gets a PageBrowser, a cleared
 * window object gives its frame a new script context, and a page that goes takes both out again.
 * Two tables are shared by these paths, browsers by page id and frames by script context, and
 * entries have to leave them before the objects they name do. Outgoing messages meet in
 * SendToBrowser; incoming ones are split in OnUserMessage between the engine and the handler.
 */
#include "engine/render/RenderEngine.h"

#include <memory>
#include <string>

#include <unistd.h>

#include "engine/EngineLog.h"
#include "engine/webkit/WebProcessId.h"
#include "engine/render/FocusTracker.h"
#include "engine/render/ScriptContext.h"
#include "engine/render/ScriptExtension.h"

namespace engine {
namespace {

// Set once by Start and not cleared here; null until then.
RenderEngine* g_engine = nullptr;

// Levels without a case of their own, such as plain log output, count as info.
int ConsoleLevel(WebKitConsoleMessageLevel level) {
  switch (level) {
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR:
      return LOGSEVERITY_ERROR;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING:
      return LOGSEVERITY_WARNING;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG:
      return LOGSEVERITY_VERBOSE;
    default:
      return LOGSEVERITY_INFO;
  }
}

}  // namespace

RenderEngine* RenderEngine::Get() {
  return g_engine;
}

void RenderEngine::Start(WebKitWebExtension* extension, CefRefPtr<CefApp> app,
                         CefRefPtr<CefCommandLine> command_line) {
  // A second call changes nothing: its extension, app and command line are ignored.
  if (g_engine) return;
  // These two hooks run before the engine exists, so Get still returns null inside them.
  if (app) {
    app->OnBeforeCommandLineProcessing("renderer", command_line);
    CefSchemeRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
  // Lives as long as the web process.
  g_engine = new RenderEngine(extension, app);
  // Called only once g_engine is set, so the handler can already reach the engine through Get.
  if (g_engine->handler_) g_engine->handler_->OnWebKitInitialized();
}

// Without an app, or with one that has no render handler, handler_ is null and each hook call is
// skipped; messages and tables work all the same.
RenderEngine::RenderEngine(WebKitWebExtension* extension, CefRefPtr<CefApp> app)
    : extension_(extension), app_(app), handler_(app ? app->GetRenderProcessHandler() : nullptr) {
  g_signal_connect(extension_, "page-created", G_CALLBACK(&OnPageCreated), this);
  // Covers the default world only. The focus tracker listens to its own isolated world, so
  // contexts made there do not enter contexts_.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(&OnWindowObjectCleared),
                   this);
  focus_ = new FocusTracker();
}

PageBrowser* RenderEngine::FindBrowser(uint64_t page_id) const {
  auto found = browsers_.find(page_id);
  return found == browsers_.end() ? nullptr : found->second.get();
}

PageFrame* RenderEngine::FrameOfContext(JSCContext* context) const {
  auto found = contexts_.find(context);
  return found == contexts_.end() ? nullptr : found->second;
}

void RenderEngine::OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
  auto* engine = static_cast<RenderEngine*>(self);
  CefRefPtr<PageBrowser> browser = new PageBrowser(page);
  // Entered before any signal is connected or message sent, since the callbacks find the browser
  // again by its page id.
  engine->browsers_[browser->id()] = browser;
  g_signal_connect(page, "user-message-received", G_CALLBACK(&OnUserMessage), engine);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_signal_connect(page, "console-message-sent", G_CALLBACK(&OnConsoleMessage), engine);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_weak_ref(G_OBJECT(page), &OnPageGone, engine);
  // The answer comes back in order with the browser's other messages, and
  // before any page script of this process can have written much.
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kPageCreated, nullptr), nullptr,
                                       &RenderEngine::OnConsoleWish, new uint64_t(browser->id()));
  // Sent ahead of the handler's hook, so whatever the application sends from OnBrowserCreated
  // follows the process id.
  engine->AnnounceProcess(*browser);
  if (engine->handler_) engine->handler_->OnBrowserCreated(browser, nullptr);
}

void RenderEngine::AnnounceProcess(PageBrowser& browser) {
  // The browser process has no other way to learn which process serves the
  // page: its log and its hang watch need it.
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kPageProcess);
  message->GetArgumentList()->SetInt(0, static_cast<int>(getpid()));
  message->GetArgumentList()->SetString(1, OwnPidNamespace());
  // No frame need exist yet, so the message names the main frame with the identifier -1.
  SendToBrowser(browser, FrameRef{-1, true, std::string()}, *message);
}

// Carries the page's id, not a browser pointer: the page may be gone when the answer arrives, and
// the lookup then simply finds nothing. The unique_ptr frees the id on every return.
void RenderEngine::OnConsoleWish(GObject* page, GAsyncResult* result, gpointer page_id) {
  std::unique_ptr<uint64_t> id(static_cast<uint64_t*>(page_id));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  if (error) g_error_free(error);
  // A failed send, a missing reply or one that is not a boolean all count as "unwanted".
  bool wanted = false;
  if (reply) {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    wanted = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(parameters);
    g_object_unref(reply);
  }
  RenderEngine* engine = RenderEngine::Get();
  CefRefPtr<PageBrowser> browser = engine ? engine->FindBrowser(*id) : nullptr;
  if (!browser) return;
  // Set for a refusal too: it ends the holding, and the messages handed back are dropped with the
  // vector.
  auto held = browser->SetConsoleWish(wanted ? PageBrowser::ConsoleWish::kWanted : PageBrowser::ConsoleWish::kUnwanted);
  if (!wanted) return;
  for (const auto& message : held) engine->SendConsoleMessage(*browser, *message);
}

void RenderEngine::OnPageGone(gpointer self, GObject* page) {
  auto* engine = static_cast<RenderEngine*>(self);
  // The page object is already finalised: find its browser by pointer.
  for (auto it = engine->browsers_.begin(); it != engine->browsers_.end(); ++it) {
    CefRefPtr<PageBrowser> browser = it->second;
    // Only the pointer's value is compared; the page must not be used as an object here.
    if (reinterpret_cast<GObject*>(browser->page()) != page) continue;
    // A copy: the release hooks are the application's code, which may look
    // frames up (and so add to the table) while this loop runs.
    const auto frames = browser->frames();
    for (const auto& [id, frame] : frames) engine->ReleaseContext(*browser, *frame);
    browser->PageGone();
    engine->browsers_.erase(it);
    return;
  }
}

// Runs the release hook, then drops the table entry. The frame's own context is left set, so the
// caller has to replace it or let the frame go; another call before that would run the hook again.
void RenderEngine::ReleaseContext(PageBrowser& browser, PageFrame& frame) {
  JSCContext* context = frame.context();
  if (!context) return;
  // While the hook runs the frame still answers with its old context.
  CefRefPtr<PageBrowser> keep(&browser);
  CefRefPtr<PageFrame> keep_frame(&frame);
  if (handler_) handler_->OnContextReleased(keep, keep_frame, frame.GetV8Context());
  // Erased after the hook, so FrameOfContext still resolves the old context while the application
  // cleans up.
  contexts_.erase(context);
}

void RenderEngine::ReleaseFrame(PageBrowser& browser, PageFrame& frame) {
  CefRefPtr<PageBrowser> keep(&browser);
  CefRefPtr<PageFrame> keep_frame(&frame);
  // Order matters: the hook needs the frame attached and Ref needs its identity, both of which
  // RemoveFrame takes away. keep_frame holds the object once the table lets go of it.
  ReleaseContext(browser, frame);
  if (!frame.IsMain()) SendToBrowser(browser, frame.Ref(), *CefProcessMessage::Create(kFrameRemoved));
  browser.RemoveFrame(frame.GetIdentifier());
}

void RenderEngine::OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* web_frame,
                                         gpointer self) {
  auto* engine = static_cast<RenderEngine*>(self);
  PageBrowser* browser = engine->FindBrowser(webkit_web_page_get_id(page));
  if (!browser) return;
  CefRefPtr<PageFrame> frame(&browser->FrameFor(web_frame));
  auto context = GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(web_frame, world));
  // The signal can come again for a context already set up; going on would release a live context
  // and install the extensions twice.
  if (frame->context() == context.get()) return;
  // Must precede SetContext, because ReleaseContext reads the old context from the frame.
  engine->ReleaseContext(*browser, *frame);
  frame->SetContext(context.get());
  // Registered before the extensions go in, so that a lookup by context during the install finds
  // the frame.
  engine->contexts_[context.get()] = frame.get();
  ScriptExtension::InstallAll(context.get());
  CefRefPtr<CefProcessMessage> committed = CefProcessMessage::Create(kFrameCommitted);
  engine->SendToBrowser(*browser, frame->Ref(), *committed);
}

// Null means the message has no receiver here. With a main frame numbered 7, a main-frame
// reference of 7 or -1 yields it, while 3 yields null; a sub-frame must match by its identifier.
CefRefPtr<CefFrame> RenderEngine::TargetFrame(PageBrowser& browser, const FrameRef& ref) {
  if (!ref.is_main) return browser.FindFrame(ref.id);
  CefRefPtr<CefFrame> main = browser.GetMainFrame();
  // A browser process that does not know the main frame yet sends -1. Any
  // other identifier names the main frame of one web process: a message for
  // the page's previous process (sent before the browser heard of this one)
  // is not for this page.
  if (main && ref.id >= 0 && main->GetIdentifier() != ref.id) return nullptr;
  return main;
}

gboolean RenderEngine::OnUserMessage(WebKitWebPage* page, WebKitUserMessage* user_message, gpointer self) {
  auto* engine = static_cast<RenderEngine*>(self);
  const char* name = webkit_user_message_get_name(user_message);
  // Answered before any lookup or decoding, so a ping needs neither a known browser nor a frame.
  if (g_strcmp0(name, kProcessPing) == 0) {
    // The answer itself is the news: this main thread is not stuck.
    auto answer = GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(kProcessPing, nullptr));
    webkit_user_message_send_reply(user_message, answer.get());
    return TRUE;
  }
  PageBrowser* browser = engine->FindBrowser(webkit_web_page_get_id(page));
  FrameRef ref;
  CefRefPtr<CefProcessMessage> message = DecodeMessage(name, webkit_user_message_get_parameters(user_message), &ref);
  // FALSE leaves the message to WebKit as unhandled; TRUE further down claims it, even when its
  // frame is gone.
  if (!browser || !message) return FALSE;
  CefRefPtr<PageBrowser> keep(browser);
  // A frame that is gone answers nothing.
  CefRefPtr<CefFrame> frame = TargetFrame(*browser, ref);
  if (!frame) return TRUE;
  // Engine messages stop here and do not reach the application's handler. The cast relies on
  // PageBrowser handing out only PageFrame objects.
  if (IsEngineMessage(name)) {
    engine->HandleEngineMessage(*browser, static_cast<PageFrame*>(frame.get()), name, *message);
    return TRUE;
  }
  if (engine->handler_) engine->handler_->OnProcessMessageReceived(keep, frame, PID_BROWSER, message);
  return TRUE;
}

void RenderEngine::HandleEngineMessage(PageBrowser&, PageFrame* frame, const char* name,
                                       const CefProcessMessage& message) {
  // Compares the text, not the pointers. Other engine names are ignored, though the caller still
  // reports them as handled.
  if (std::string(name) == kLoadUrl && frame) frame->LoadURL(message.GetArgumentList()->GetString(0));
}

void RenderEngine::OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* console, gpointer self) {
  auto* engine = static_cast<RenderEngine*>(self);
  PageBrowser* browser = engine->FindBrowser(webkit_web_page_get_id(page));
  // Nobody in the browser process reads them: they stay here.
  if (!browser || browser->console_wish() == PageBrowser::ConsoleWish::kUnwanted) return;
  // Argument order: level, text, source, line. The receiver reads them by position.
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kConsoleMessage);
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  args->SetInt(0, ConsoleLevel(webkit_console_message_get_level(console)));
  const char* text = webkit_console_message_get_text(console);
  const char* source = webkit_console_message_get_source_id(console);
  // WebKit may give null for either string, from which a std::string must not be built.
  args->SetString(1, std::string(text ? text : ""));
  args->SetString(2, std::string(source ? source : ""));
  args->SetInt(3, static_cast<int>(webkit_console_message_get_line(console)));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (browser->console_wish() == PageBrowser::ConsoleWish::kUnknown) {
    // Held until OnConsoleWish brings the answer, which either sends or drops it.
    browser->HoldConsoleMessage(message);
    return;
  }
  engine->SendConsoleMessage(*browser, *message);
}

// Console messages are sent under the main frame's name, whichever frame logged them, or under -1
// while there is none.
void RenderEngine::SendConsoleMessage(PageBrowser& browser, const CefProcessMessage& message) {
  CefRefPtr<CefFrame> main = browser.GetMainFrame();
  FrameRef ref = main ? static_cast<PageFrame*>(main.get())->Ref() : FrameRef{-1, true, ""};
  SendToBrowser(browser, ref, message);
}

void RenderEngine::SendToBrowser(PageBrowser& browser, const FrameRef& frame, const CefProcessMessage& message) {
  // Once the page is gone the message is dropped silently.
  if (!browser.page()) return;
  WebKitUserMessage* user_message =
      webkit_user_message_new(message.GetName().ToString().c_str(), EncodeMessage(frame, message));
  webkit_web_page_send_message_to_view(browser.page(), user_message, nullptr, nullptr, nullptr);
}

}  // namespace engine
