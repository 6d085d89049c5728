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
// too coarse for this. Beside the time, the CPU each trip costs the UI
// process and the web processes (all their threads, from the scheduler's
// counts), which on a loaded machine varies far less than the wall time.
//
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bridge/bench/bridge/bench_bridge
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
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
#include "platform/gtk/NativeWindow.h"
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

// Nanoseconds the scheduler has run all threads of process |pid| for.
long long ProcessRunNanos(const std::string& pid) {
  long long total = 0;
  const std::string tasks = "/proc/" + pid + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.')
        continue;
      std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
      long long run = 0;
      if (schedstat >> run)
        total += run;
    }
    closedir(dir);
  }
  return total;
}

// CPU run so far by this process and by each of its WebKit web processes.
struct CpuSnapshot {
  long long ui = 0;
  std::map<std::string, long long> web;  // by pid

  static CpuSnapshot Take() {
    CpuSnapshot snapshot;
    snapshot.ui = ProcessRunNanos("self");
    const std::string self = std::to_string(getpid());
    if (DIR* proc = opendir("/proc")) {
      while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
          continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
          continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        long long ppid = 0;
        if (sscanf(line.c_str() + close + 1, " %c %lld", &state, &ppid) != 2)
          continue;
        if (std::to_string(ppid) == self && comm.rfind("WebKitWebProces", 0) == 0)
          snapshot.web[entry->d_name] = ProcessRunNanos(entry->d_name);
      }
      closedir(proc);
    }
    return snapshot;
  }
};

// CPU per trip between two snapshots, in microseconds (web processes alive at
// both only).
struct TripCpu {
  double ui = 0;
  double web = 0;
};

TripCpu CpuPerTrip(const CpuSnapshot& start, const CpuSnapshot& end, int trips) {
  TripCpu cpu;
  cpu.ui = (end.ui - start.ui) / 1000.0 / trips;
  for (const auto& [pid, nanos] : end.web) {
    auto it = start.web.find(pid);
    if (it != start.web.end())
      cpu.web += (nanos - it->second) / 1000.0 / trips;
  }
  return cpu;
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

// The CPU is counted from the first arrival to the last, i.e. over kTrips
// whole trips.
std::vector<double> BridgeTrips(const std::string& url, TripCpu* cpu) {
  ControlSession session;
  session.Start("about:blank");
  RunUntil([&] { return session.created; });
  std::vector<Clock::time_point> arrivals;
  arrivals.reserve(kTrips + 1);
  CpuSnapshot first, last;
  session.control->RegisterNativeFunction(
      u"Trip",
      [&](const std::string&, dor_eved::ReportResult report) {
        arrivals.push_back(Clock::now());
        if (arrivals.size() == 1)
          first = CpuSnapshot::Take();
        else if (arrivals.size() == kTrips + 1)
          last = CpuSnapshot::Take();
        report(false, "{}");
      },
      /*global=*/false);
  session.control->LoadUrl(CefString(url));
  RunUntil([&] { return arrivals.size() == kTrips + 1; });
  *cpu = CpuPerTrip(first, last, kTrips);
  session.Stop();
  return Gaps(arrivals);
}

struct BareArrivals {
  std::vector<Clock::time_point> times;
  CpuSnapshot first, last;
};

std::vector<double> BareTrips(GtkWidget* fixed, WebKitWebContext* context, const std::string& url, TripCpu* cpu) {
  BareArrivals arrivals;
  arrivals.times.reserve(kTrips + 1);
  GtkWidget* view = NewBareView(fixed, context);
  g_signal_connect(view, "user-message-received",
                   G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer data) {
                     auto* arrivals = static_cast<BareArrivals*>(data);
                     arrivals->times.push_back(Clock::now());
                     if (arrivals->times.size() == 1)
                       arrivals->first = CpuSnapshot::Take();
                     else if (arrivals->times.size() == kTrips + 1)
                       arrivals->last = CpuSnapshot::Take();
                     webkit_user_message_send_reply(message, webkit_user_message_new("bare-trip-reply", nullptr));
                     return TRUE;
                   }),
                   &arrivals);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  RunUntil([&] { return arrivals.times.size() == kTrips + 1; });
  *cpu = CpuPerTrip(arrivals.first, arrivals.last, kTrips);
  gtk_widget_destroy(view);
  return Gaps(arrivals.times);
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

  base::MessageLoop loop(base::MessageLoop::Kind::kUI);
  base::ThreadManager::RegisterThread(base::kThreadUI);
  CefSettings settings{};
  settings.size = sizeof(settings);
  settings.runtime_dir_path = KESTRUNE_BENCH_RUNTIME_DIR;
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
  std::vector<double> bridge_ui, bridge_web, bare_ui, bare_web;
  for (int round = 0; round < kTripRounds; ++round) {
    TripCpu bridge_cpu, bare_cpu;
    std::vector<double> bridge = BridgeTrips(bridge_page, &bridge_cpu);
    std::vector<double> plain = BareTrips(fixed, bare, bare_page, &bare_cpu);
    printf("round %d: bridge %.0f us, bare %.0f us (medians of %d trips); CPU per trip: bridge UI %.1f + web %.1f us,"
           " bare UI %.1f + web %.1f us\n",
           round + 1, Median(bridge), Median(plain), kTrips, bridge_cpu.ui, bridge_cpu.web, bare_cpu.ui, bare_cpu.web);
    bridge_all.insert(bridge_all.end(), bridge.begin(), bridge.end());
    bare_all.insert(bare_all.end(), plain.begin(), plain.end());
    bridge_ui.push_back(bridge_cpu.ui);
    bridge_web.push_back(bridge_cpu.web);
    bare_ui.push_back(bare_cpu.ui);
    bare_web.push_back(bare_cpu.web);
  }
  const double bridge_median = Median(bridge_all);
  const double bare_median = Median(bare_all);
  printf("round trip, median of %zu trips: bridge %.0f us, bare WebKit user message %.0f us, ratio %.2f\n",
         bridge_all.size(), bridge_median, bare_median, bridge_median / bare_median);
  printf("CPU per trip, medians of %d rounds: bridge UI %.1f + web %.1f = %.1f us, bare UI %.1f + web %.1f = %.1f us,"
         " ratio %.2f\n",
         kTripRounds, Median(bridge_ui), Median(bridge_web), Median(bridge_ui) + Median(bridge_web), Median(bare_ui),
         Median(bare_web), Median(bare_ui) + Median(bare_web),
         (Median(bridge_ui) + Median(bridge_web)) / (Median(bare_ui) + Median(bare_web)));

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
