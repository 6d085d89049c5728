#pragma once

#include <functional>

#include <webkit2/webkit2.h>

namespace engine {

class WebViewBrowser;

// Turns a view's WebKit signals into the client's handler calls. Every
// handler runs on the UI thread, inside the signal.
class WebViewEvents {
 public:
  using Connector = std::function<void(const char* signal, GCallback callback)>;
  static void Connect(WebViewBrowser& browser, const Connector& connect);

  // Downloads are started by the web context; the browser's view is known.
  static void OnDownloadStarted(WebViewBrowser& browser, WebKitDownload* download);
  // What the render half sent through the view, as the view's signal gives
  // it (also for messages held before the browser had the view). False when
  // the message is none of ours.
  static bool HearUserMessage(WebViewBrowser& browser, WebKitUserMessage* message);

 private:
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, char* uri, GError* error, gpointer self);
  static void OnLoadingChanged(GObject*, GParamSpec*, gpointer self);
  static void OnTitleChanged(GObject*, GParamSpec*, gpointer self);
  static void OnUriChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                                gpointer self);
  static gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self);
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint modifiers, gpointer self);
  static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);

  static bool DecideNavigation(WebViewBrowser& browser, WebKitNavigationPolicyDecision* decision);
  static bool RefuseSchemeNavigation(WebKitNavigationPolicyDecision* decision);
  static bool DecideResponse(WebKitResponsePolicyDecision* decision);
  static void AnswerConsoleWish(WebViewBrowser& browser, WebKitUserMessage* question);
  static void HandleEngineMessage(WebViewBrowser& browser, const char* name, GVariant* parameters);
};

}  // namespace engine
