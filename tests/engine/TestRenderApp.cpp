// The render-process application object of the engine tests, loaded by
// WebKit's web processes from the test runtime folder. It answers the test's
// messages and implements a small page bridge over CefRegisterExtension.
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>

#include "engine/CefBrowser.h"
#include "engine/CefDOMNode.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefV8.h"
#include "engine/EngineLog.h"
#include "engine/RenderProcessApp.h"
#include "engine/TestMessages.h"

namespace {

// Sends |message| to the browser process through the browser's main frame.
void SendToBrowser(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) {
  // Without a browser or a main frame the message is dropped silently.
  if (CefRefPtr<CefFrame> main = browser ? browser->GetMainFrame() : nullptr)
    main->SendProcessMessage(PID_BROWSER, message);
}

// Page calls waiting for their answer, by call identifier.
struct PendingCall {
  // Kept because the answer arrives as a message, when no page call is running; RunCallback enters
  // this context before it calls back.
  CefRefPtr<CefV8Context> context;
  CefRefPtr<CefV8Value> callback;
};
std::map<int, PendingCall> g_pending;
// One counter serves all contexts of the process, so the identifier alone finds the call when the
// answer comes.
int g_next_call = 0;

class TestHandler : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    // The extension text declares "register" too; this handler does not take it.
    if (name != CefString("call")) return false;
    CefRefPtr<CefV8Value> callback;
    // Sent when the page passes no parameters: call(name, callback) reaches the browser process as
    // name, "{}" and the identifier, so the message has the same three arguments in both forms.
    CefString params("{}");
    if (args.size() >= 2 && args[0]->IsString() && args[1]->IsFunction()) {
      callback = args[1];
    } else if (args.size() >= 3 && args[0]->IsString() && args[1]->IsString() && args[2]->IsFunction()) {
      params = args[1]->GetStringValue();
      callback = args[2];
    } else {
      // Leaves before an identifier is taken, so a rejected call has no entry in g_pending.
      exception = "Invalid arguments.";
      return false;
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    int id = g_next_call++;
    // Stored before the message goes out, so that the entry is there whenever the answer comes.
    g_pending[id] = {context, callback};
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(test::kCall);
    message->GetArgumentList()->SetString(0, args[0]->GetStringValue());
    message->GetArgumentList()->SetString(1, params);
    message->GetArgumentList()->SetInt(2, id);
    context->GetFrame()->SendProcessMessage(PID_BROWSER, message);
    // The page gets the identifier at once; the result itself comes later through the callback.
    retval = CefV8Value::CreateInt(id);
    return true;
  }
  IMPLEMENT_REFCOUNTING(TestHandler);
};

class TestRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnWebKitInitialized() override { CefRegisterExtension("v8/extern", test::kExtensionText, new TestHandler()); }

  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(test::kContextReleased);
    message->GetArgumentList()->SetString(0, frame->GetURL());
    // The frame still answers with the released context during the hook.
    message->GetArgumentList()->SetBool(1, frame->GetV8Context() && frame->GetV8Context()->IsSame(context));
    // Goes through the browser's main frame, so the report about a sub-frame does not depend on
    // the frame that is losing its context.
    SendToBrowser(browser, message);
  }

  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode> node) override {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(test::kFocus);
    // A null node means that nothing has the focus any more.
    message->GetArgumentList()->SetString(0, node ? (node->IsEditable() ? "editable" : "other") : "none");
    SendToBrowser(browser, message);
  }

  // Picks the action by message name and returns false for a name it does not know. The answers go
  // back through the frame that received the request.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (message->GetName() == CefString(test::kEval)) {
      CefRefPtr<CefV8Value> result;
      CefString exception;
      // The result and the exception are dropped, and the message counts as handled even when the
      // script throws. A test sees the effect only through what the script itself does.
      frame->GetV8Context()->Eval(args->GetString(0), result, exception);
      return true;
    }
    if (message->GetName() == CefString(test::kFrames)) {
      CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(test::kFrames);
      reply->GetArgumentList()->SetInt(0, static_cast<int>(browser->GetFrameIdentifiers().size()));
      frame->SendProcessMessage(PID_BROWSER, reply);
      return true;
    }
    if (message->GetName() == CefString(test::kOpenFile)) {
      CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(test::kOpenFile);
      const int fd = open(args->GetString(0).ToString().c_str(), O_RDONLY | O_CLOEXEC);
      reply->GetArgumentList()->SetBool(0, fd >= 0);
      if (fd >= 0) close(fd);
      // The descriptor is closed by now, but its number still tells whether the open worked.
      engine::LogEngine("INFO", "The render process opens " + args->GetString(0).ToString() + ": " +
                                    (fd >= 0 ? "yes" : "no"));
      frame->SendProcessMessage(PID_BROWSER, reply);
      return true;
    }
    if (message->GetName() == CefString(test::kPing)) {
      CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(test::kPong);
      // Copies by index and type, so an answer shows that both survived the trip. Null values are
      // not copied: one in the middle stays a gap, and one at the end makes the answer shorter.
      for (size_t i = 0; i < args->GetSize(); ++i) {
        if (args->GetType(i) == VTYPE_STRING) reply->GetArgumentList()->SetString(i, args->GetString(i));
        if (args->GetType(i) == VTYPE_INT) reply->GetArgumentList()->SetInt(i, args->GetInt(i));
        if (args->GetType(i) == VTYPE_BOOL) reply->GetArgumentList()->SetBool(i, args->GetBool(i));
      }
      frame->SendProcessMessage(PID_BROWSER, reply);
      return true;
    }
    if (message->GetName() == CefString(test::kReply)) return RunCallback(args->GetInt(0), args->GetBool(1), args->GetString(2));
    return false;
  }

 private:
  // Answers one waiting page call. An identifier that is unknown or already answered gives false,
  // which marks the message as not handled.
  static bool RunCallback(int id, bool error, const CefString& result) {
    auto found = g_pending.find(id);
    if (found == g_pending.end()) return false;
    // Copied and erased before any script runs: the callback may itself make a call that adds to
    // g_pending, and the copy keeps the context and the function referenced.
    PendingCall call = found->second;
    g_pending.erase(found);
    call.context->Enter();
    CefRefPtr<CefV8Value> json = call.context->GetGlobal()->GetValue("JSON");
    CefRefPtr<CefV8Value> parsed = json->GetValue("parse")->ExecuteFunction(nullptr, {CefV8Value::CreateString(result)});
    // The page gets the error flag and the parsed value: false and "[1]" call it with false and an
    // array. When JSON.parse throws there is no parsed value, and null is passed instead.
    call.callback->ExecuteFunction(nullptr, {CefV8Value::CreateBool(error), parsed ? parsed : CefV8Value::CreateNull()});
    call.context->Exit();
    return true;
  }

  IMPLEMENT_REFCOUNTING(TestRenderApp);
};

}  // namespace

// Stands outside the unnamed namespace so that code in other source files can link to it.
CefRefPtr<CefApp> CreateRenderProcessApp() {
  return new TestRenderApp();
}
