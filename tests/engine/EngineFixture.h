#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/CefClient.h"
#include "engine/CefLifecycle.h"
#include "engine/CefTask.h"

namespace test {

// Runs the GLib main loop until |done| answers true. Fails (and returns
// false) instead of hanging when that takes longer than |seconds|.
bool RunUntil(const std::function<bool()>& done, int seconds = 20);
// Runs the GLib main loop for |duration|, whatever happens meanwhile.
void Pump(std::chrono::milliseconds duration);

// A loopback HTTP server (libsoup) serving fixed pages. Paths it does not
// know answer 404; "/slow" never answers. A page of a 3xx status redirects to
// the address its body holds.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  void Add(const std::string& path, const std::string& html, int status = 200, const char* type = "text/html");
  // |path| is answered by |handler| instead, as the request comes.
  using Handler = std::function<void(SoupServerMessage*)>;
  void Handle(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }
  std::string Url(const std::string& path) const { return base_ + path; }

 private:
  static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

  struct Page {
    std::string body;
    int status;
    std::string type;
  };
  SoupServer* server_;
  std::string base_;
  std::map<std::string, Page> pages_;
  std::map<std::string, Handler> handlers_;
  std::vector<SoupServerMessage*> held_;
};

// A client that records every event it hears.
class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefJSDialogHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url, const CefString&,
                     cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&,
                     CefRefPtr<CefClient>&, CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) override;
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_transition_type_t) override;
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int code, const CefString&, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override { titles.push_back(title.ToString()); }
  void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url) override {
    addresses.push_back(url.ToString());
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString& message, const CefString&,
                        int) override {
    console.push_back(message.ToString());
    return true;
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool,
                      bool is_redirect) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t status) override {
    terminations.push_back(status);
  }
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t, const CefString& message,
                  const CefString&, CefRefPtr<CefJSDialogCallback>, bool& suppress) override {
    dialogs.push_back(message.ToString());
    suppress = true;
    return false;
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override;

  // What to answer; set by the tests.
  std::string cancel_containing;
  std::function<void(CefRefPtr<CefFrame>, CefRefPtr<CefProcessMessage>)> on_message;

  // What was heard, in order.
  std::vector<std::string> events;
  std::vector<CefRefPtr<CefBrowser>> created;
  int alive = 0;
  std::vector<std::string> titles, addresses, popups, navigations, dialogs, console;
  std::vector<std::pair<std::string, int>> load_ends;  // (main|sub, status)
  std::vector<int> load_errors;
  std::vector<cef_termination_status_t> terminations;
  std::vector<CefRefPtr<CefProcessMessage>> messages;
  std::vector<CefRefPtr<CefFrame>> message_frames;

  size_t CountMessages(const std::string& name) const;

  IMPLEMENT_REFCOUNTING(RecordingClient);
};

// The engine, started once per test program with the test render module,
// and a host window (GtkWindow + GtkFixed) per test.
class EngineTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Starts the engine once per test program, with |app|'s hooks; |adjust|
  // may change the settings (the page server already runs).
  static void StartEngine(CefRefPtr<CefApp> app, const std::function<void(CefSettings&)>& adjust = nullptr);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a browser at (0, 0, 400 x 300) and waits until it exists.
  CefRefPtr<CefBrowser> CreateBrowser(const std::string& url = std::string());
  // Loads |url| in the main frame and waits for its load end.
  void LoadAndWait(CefRefPtr<CefBrowser> browser, const std::string& url);
  // Runs |code| in the main frame (through the render module).
  void Eval(CefRefPtr<CefBrowser> browser, const std::string& code);
  bool WaitForTitle(const std::string& title);

  static PageServer* server_;
  static std::string cache_path_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  CefRefPtr<RecordingClient> client_;
};

}  // namespace test
