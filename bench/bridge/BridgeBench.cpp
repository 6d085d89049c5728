// The script bridge against bare WebKitGTK, in one run:
//   1. the bridge round trip: a page calls DedEreZudAzozudid.call, the native
//      function runs on the UI thread and answers, the page's callback runs
//      and calls again; against a bare WebKit user message with a reply from
//      the same kind of page (one page function over the web-process
//      extension, the reply ending in the page's callback);
//   2. a browser control's start: from attaching a CefNativeControl to its
//      window (which creates the browser) to the first load end of a local
//      page, against a bare WebKitWebView loading the same page.
// Both trips are timed in the UI process, as the gaps between consecutive
// arrivals of a page's calls: each gap is one full trip. Pages' clocks are
// too coarse for this.
//
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bridge/bench/bridge/bench_bridge
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/MessageLoop.h"
#include "base/ThreadManager.h"
#include "browser/CefManager.h"
#include "browser/CefNativeControl.h"
#include "browser/HostWindow.h"
#include "engine/CefLifecycle.h"
#include "engine/CefTypes.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowApi.h"
#include "skin/window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTrips = 1000;
constexpr int kTripRounds = 5;
constexpr int kStarts = 7;

void RunUntil(const std::function<bool()>& done) {
  while (!done())
    g_main_context_iteration(nullptr, TRUE);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Gaps between consecutive arrivals, in microseconds.
std::vector<double> Gaps(const std::vector<Clock::time_point>& arrivals) {
  std::vector<double> gaps;
  for (size_t i = 1; i < arrivals.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
  return gaps;
}

// A page that calls |call| (a script expression taking a callback) kTrips + 1
// times, each call made from the previous call's callback.
std::string TripPage(const std::string& call) {
  return "<html><body><script>let count = 0;"
         "function trip() { " + call + "(function() { if (++count < " + std::to_string(kTrips + 1) +
         ") trip(); }); }"
         "trip();</script></body></html>";
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr);
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string url = uri;
  g_free(uri);
  return url;
}

// A toolkit window (its data part) beside a plain native window: enough to
// host a browser control without a layout document.
class BenchWindow : public ui::Window {
 public:
  BenchWindow() {
    platform::RegisterWindowClass(u"KestruneBridgeBench", 0);
    platform::WindowCreateParams params;
    params.class_name = u"KestruneBridgeBench";
    params.title = u"bridge bench";
    params.style = platform::WS_VISIBLE;
    params.rect = platform::Rect{0, 0, 640, 480};
    native_ = platform::NativeWindow::Create(&delegate_, params);
  }
  ~BenchWindow() override {
    SetRoot(nullptr);
    platform::DestroyWindow(native_);
  }
  platform::WindowHandle native() const { return native_; }

  static platform::WindowHandle Resolve(ui::ControlHost* host) {
    auto* window = dynamic_cast<BenchWindow*>(host);
    return window ? window->native() : nullptr;
  }

 private:
  struct Delegate : platform::WindowDelegate {
    platform::LRESULT OnWindowMessage(platform::WindowHandle, platform::UINT, platform::WPARAM, platform::LPARAM,
                                      bool*) override {
      return 0;
    }
    void OnWindowPaint(platform::WindowHandle, cairo_t*, const platform::Rect&) override {}
    void OnFinalMessage(platform::WindowHandle) override {}
  };
  Delegate delegate_;
  platform::WindowHandle native_ = nullptr;
};

// A browser control in a window of its own, until destroyed.
struct ControlSession {
  std::unique_ptr<BenchWindow> window = std::make_unique<BenchWindow>();
  dor_eved::CefNativeControl* control = nullptr;
  bool created = false;
  int load_ends = 0;

  // Attaching the control to its window creates its browser.
  void Start(const std::string& url) {
    auto owned = std::make_unique<dor_eved::CefNativeControl>();
    control = owned.get();
    control->SetAfterCreatedHandler([this](CefRefPtr<CefBrowser>) { created = true; });
    control->SetLoadEndHandler([this](int) { ++load_ends; });
    window->SetRoot(std::move(owned));
    control->SetHost(window.get());
    control->SetPos(ui::Rect{0, 0, 400, 300});
    control->LoadUrl(CefString(url));
  }
  // Closes the browser and waits until the engine has let it go.
  void Stop() {
    window.reset();
    RunUntil([] { return dor_eved::CefManager::GetInstance()->browser_count() == 0; });
  }
};

// A bare WebKitWebView in the bare context, placed like the control's view.
GtkWidget* NewBareView(GtkWidget* fixed, WebKitWebContext* context) {
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_fixed_put(GTK_FIXED(fixed), view, 0, 0);
  gtk_widget_set_size_request(view, 400, 300);
  gtk_widget_show(view);
  return view;
}

void LoadBare(GtkWidget* view, const std::string& url, bool* finished) {
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                     if (event == WEBKIT_LOAD_FINISHED)
                       *static_cast<bool*>(flag) = true;
                   }),
                   finished);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
}

// Round trips ---------------------------------------------------------------------

std::vector<double> BridgeTrips(const std::string& url) {
  ControlSession session;
  session.Start("about:blank");
  RunUntil([&] { return session.created; });
  std::vector<Clock::time_point> arrivals;
  arrivals.reserve(kTrips + 1);
  session.control->RegisterNativeFunction(
      u"Trip",
      [&arrivals](const std::string&, dor_eved::ReportResult report) {
        arrivals.push_back(Clock::now());
        report(false, "{}");
      },
      /*global=*/false);
  session.control->LoadUrl(CefString(url));
  RunUntil([&] { return arrivals.size() == kTrips + 1; });
  session.Stop();
  return Gaps(arrivals);
}

std::vector<double> BareTrips(GtkWidget* fixed, WebKitWebContext* context, const std::string& url) {
  std::vector<Clock::time_point> arrivals;
  arrivals.reserve(kTrips + 1);
  GtkWidget* view = NewBareView(fixed, context);
  g_signal_connect(view, "user-message-received",
                   G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer data) {
                     static_cast<std::vector<Clock::time_point>*>(data)->push_back(Clock::now());
                     webkit_user_message_send_reply(message, webkit_user_message_new("bare-trip-reply", nullptr));
                     return TRUE;
                   }),
                   &arrivals);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  RunUntil([&] { return arrivals.size() == kTrips + 1; });
  gtk_widget_destroy(view);
  return Gaps(arrivals);
}

// Starts ----------------------------------------------------------------------------

double ControlStart(const std::string& url) {
  const Clock::time_point start = Clock::now();
  ControlSession session;
  session.Start(url);
  RunUntil([&] { return session.load_ends > 0; });
  const double ms = Millis(start);
  session.Stop();
  return ms;
}

double BareStart(GtkWidget* fixed, WebKitWebContext* context, const std::string& url) {
  const Clock::time_point start = Clock::now();
  bool finished = false;
  GtkWidget* view = NewBareView(fixed, context);
  LoadBare(view, url, &finished);
  RunUntil([&] { return finished; });
  const double ms = Millis(start);
  gtk_widget_destroy(view);
  return ms;
}

}  // namespace

int main() {
  char* temp = g_dir_make_tmp("kestrune-bridge-bench-XXXXXX", nullptr);
  const std::string folder = temp;
  g_free(temp);

  setenv("KESTRUNE_ENGINE_RUNTIME_DIR", KESTRUNE_BENCH_RUNTIME_DIR, 1);
  base::MessageLoop loop(base::MessageLoop::Kind::kUI);
  base::ThreadManager::RegisterThread(base::kThreadUI);
  CefSettings settings{};
  settings.size = sizeof(settings);
  const std::u16string data_folder(folder.begin(), folder.end());
  if (!dor_eved::CefManager::GetInstance()->Initialize(data_folder + u"/data/", settings)) {
    fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  dor_eved::SetHostWindowResolver(&BenchWindow::Resolve);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_widget_show_all(window);
  WebKitWebContext* bare = webkit_web_context_new_ephemeral();
  webkit_web_context_set_web_extensions_directory(bare, KESTRUNE_BENCH_BARE_DIR);

  const std::string bridge_page = WriteFile(folder, "bridge.html", TripPage("DedEreZudAzozudid.call.bind(null, 'Trip')"));
  const std::string bare_page = WriteFile(folder, "bare.html", TripPage("bareCall"));
  const std::string local_page =
      WriteFile(folder, "page.html", "<html><head><title>t</title></head><body>local page</body></html>");

  // Rounds alternate so that the machine's load weighs on both sides alike.
  std::vector<double> bridge_all, bare_all;
  for (int round = 0; round < kTripRounds; ++round) {
    std::vector<double> bridge = BridgeTrips(bridge_page);
    std::vector<double> plain = BareTrips(fixed, bare, bare_page);
    printf("round %d: bridge %.0f us, bare %.0f us (medians of %d trips)\n", round + 1, Median(bridge),
           Median(plain), kTrips);
    bridge_all.insert(bridge_all.end(), bridge.begin(), bridge.end());
    bare_all.insert(bare_all.end(), plain.begin(), plain.end());
  }
  const double bridge_median = Median(bridge_all);
  const double bare_median = Median(bare_all);
  printf("round trip, median of %zu trips: bridge %.0f us, bare WebKit user message %.0f us, ratio %.2f\n",
         bridge_all.size(), bridge_median, bare_median, bridge_median / bare_median);

  std::vector<double> control_ms, bare_ms;
  for (int i = 0; i < kStarts; ++i) {
    control_ms.push_back(ControlStart(local_page));
    bare_ms.push_back(BareStart(fixed, bare, local_page));
  }
  printf("start to first load end of a local page, median of %d: browser control %.1f ms, bare WebKitWebView %.1f ms,"
         " ratio %.2f\n",
         kStarts, Median(control_ms), Median(bare_ms), Median(control_ms) / Median(bare_ms));

  gtk_widget_destroy(window);
  g_object_unref(bare);
  CefShutdown();
  base::ThreadManager::UnregisterThread();
  const std::string remove = "rm -rf '" + folder + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
