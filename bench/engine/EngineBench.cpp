// Engine timings, each against bare WebKitGTK in the same run:
//   1. CreateBrowser until the first load end of a local page, against a bare
//      WebKitWebView (new web process each time in both cases);
//   2. a bare WebKit user-message round trip from a page (page → web
//      process → UI process → page callback), the baseline of the bridge's
//      round trip.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x800x24" build/default/bench/engine/engine_bench
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/CefClient.h"
#include "engine/CefLifecycle.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each pass blocks until the main loop has dispatched something and only then asks |done| again,
// so |done| has to become true through a main-loop callback. There is no timeout.
void RunUntil(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Takes a copy, so sorting leaves the caller's order alone. |values| must not be empty. Index size
// / 2 is the middle of an odd count (7 runs: index 3) and the upper of the two middles of an even
// one (1000 gaps: index 500).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One object is the client and both of its handlers. The callbacks just set fields, which
// EngineCreateToLoadEnd polls through RunUntil.
class LoadClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  // Kept because the run needs the browser again to close it after the load.
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  // The frame is not looked at: the local page has no subframes, so the first load end is the
  // page's own.
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override { loaded = true; }
  CefRefPtr<CefBrowser> browser;
  bool loaded = false;
  bool closed = false;
  IMPLEMENT_REFCOUNTING(LoadClient);
};

double EngineCreateToLoadEnd(GtkWidget* fixed, const std::string& url) {
  CefRefPtr<LoadClient> client = new LoadClient();
  CefWindowInfo info;
  info.SetAsChild(fixed, CefRect(0, 0, 400, 300));
  // The client and the window info are built before the clock starts; creation and load are what
  // is timed.
  auto start = Clock::now();
  CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr, nullptr);
  RunUntil([&] { return client->loaded; });
  // Read before closing, so the teardown stays out of the result.
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  client->browser->GetHost()->CloseBrowser(true);
  // Waits for the close so that this browser's teardown does not run into the next measurement.
  RunUntil([&] { return client->closed; });
  return ms;
}

double BareCreateToLoadEnd(GtkWidget* fixed, WebKitWebContext* context, const std::string& url) {
  bool loaded = false;
  // The clock covers making and placing the view, the counterpart of CreateBrowser with its child
  // window info.
  auto start = Clock::now();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_fixed_put(GTK_FIXED(fixed), view, 0, 0);
  gtk_widget_set_size_request(view, 400, 300);
  gtk_widget_show(view);
  // Connected before the load begins so that the finish cannot be missed. The handler holds a
  // pointer to the local |loaded|, and the view is destroyed before the function returns.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                     // WebKit also reports FINISHED after a failed load, so this ends the wait
                     // without proving that the page arrived.
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                   }),
                   &loaded);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  RunUntil([&] { return loaded; });
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  gtk_widget_destroy(view);
  return ms;
}

// The page runs |trips| round trips one after the other; the UI process
// times the gaps between consecutive arrivals, each one full trip (page →
// UI → page callback → page). Pages' clocks are too coarse for this.
std::vector<Clock::time_point> g_arrivals;

// Appends to g_arrivals without clearing it, so the vector must be empty on entry; main calls this
// once.
double BareRoundTrip(GtkWidget* fixed, WebKitWebContext* context, const std::string& folder, int trips) {
  std::string page = folder + "/trip.html";
  // With trips = 1000 the page calls 1001 times: the last reply raises count to 1001, which stops
  // the chain and sets the title. 1001 arrivals give 1000 gaps.
  std::string html =
      "<html><body><script>let count = 0;"
      "function trip() { bareCall(done); }"
      "function done() { if (++count < " + std::to_string(trips + 1) + ") { trip(); return; }"
      "  document.title = 'done'; }"
      "trip();</script></body></html>";
  g_file_set_contents(page.c_str(), html.c_str(), -1, nullptr);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_fixed_put(GTK_FIXED(fixed), view, 0, 0);
  gtk_widget_show(view);
  g_signal_connect(view, "user-message-received", G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer) {
                     // Stamped before the reply goes out, so a gap holds one reply, the page's
                     // callback and the next message.
                     g_arrivals.push_back(Clock::now());
                     webkit_user_message_send_reply(message, webkit_user_message_new("bare-reply", nullptr));
                     return TRUE;
                   }),
                   nullptr);
  char* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  std::string title;
  RunUntil([&] {
    // The title may be null before the page sets one, and a std::string cannot be assigned null.
    const char* current = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    title = current ? current : "";
    return title == "done";
  });
  gtk_widget_destroy(view);
  std::vector<double> gaps;
  // Starting at 1 leaves the page load, which comes before the first arrival, out of the gaps.
  for (size_t i = 1; i < g_arrivals.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::micro>(g_arrivals[i] - g_arrivals[i - 1]).count());
  return Median(gaps);
}

}  // namespace

int main() {
  gdk_set_allowed_backends("x11");  // As the client: a Wayland session runs it through XWayland.
  gtk_init(nullptr, nullptr);
  char* temp = g_dir_make_tmp("engine-bench-XXXXXX", nullptr);
  std::string folder = temp;
  g_free(temp);
  std::string page = folder + "/page.html";
  g_file_set_contents(page.c_str(), "<html><head><title>t</title></head><body>local page</body></html>", -1, nullptr);
  char* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
  std::string url = uri;
  g_free(uri);

  CefSettings settings{};
  settings.size = sizeof settings;
  settings.no_sandbox = 1;
  settings.runtime_dir_path = KESTRUNE_BENCH_ENGINE_RUNTIME_DIR;
  settings.cache_path = folder + "/CefLocalStorage";
  settings.log_file = folder + "/cef.log";
  if (!CefInitialize(CefMainArgs(), settings, nullptr, nullptr)) return 1;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_widget_show_all(window);

  WebKitWebContext* bare = webkit_web_context_new_ephemeral();
  // Has to be set before the context loads anything, since web processes pick up their extensions
  // when they start.
  webkit_web_context_set_web_extensions_directory(bare, KESTRUNE_BENCH_BARE_RUNTIME_DIR);

  const int kRuns = 7;
  std::vector<double> engine_ms, bare_ms;
  // The two sides alternate so that a change in the machine's load falls on both.
  for (int i = 0; i < kRuns; ++i) {
    engine_ms.push_back(EngineCreateToLoadEnd(fixed, url));
    bare_ms.push_back(BareCreateToLoadEnd(fixed, bare, url));
  }
  printf("create to first load end, median of %d: engine %.1f ms, bare WebKitWebView %.1f ms (ratio %.2f)\n", kRuns,
         Median(engine_ms), Median(bare_ms), Median(engine_ms) / Median(bare_ms));

  const int kTrips = 1000;
  printf("bare WebKit user-message round trip from a page, median of %d: %.0f us\n", kTrips,
         BareRoundTrip(fixed, bare, folder, kTrips));

  gtk_widget_destroy(window);
  g_object_unref(bare);
  CefShutdown();
  return 0;
}
