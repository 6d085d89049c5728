// Flash start-up and memory, the client's engine against the same Flash
// emulator injected into a bare WebKitGTK view, alternating in one run:
//   first frame  time from the page's load start to the movie's first frame
//                (the movie calls the page from frame 1), split into what the
//                page saw: fetching the emulator's code and WebAssembly, and
//                the rest (compiling, starting the player, the first frame);
//   memory       proportional set size of the view's web process with the
//                movie playing for two seconds.
// The bare view runs with both of the emulator's renderers (canvas, WebGL);
// the client uses canvas.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x800x24" build/default/bench/flash/flash_bench [runs]
#include <dirent.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefClient.h"
#include "engine/CefCommandLine.h"
#include "engine/CefLifecycle.h"
#include "engine/flash/FlashRuntime.h"

namespace {

using Clock = std::chrono::steady_clock;

void RunUntil(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Waits at least |ms| while the main loop keeps running. The deadline is checked after each loop
// iteration, so the wait ends with the first event past it.
void Pump(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  RunUntil([&] { return Clock::now() >= end; });
}

// An empty list gives 0. For an even count this is the upper middle value: 4 runs take index 2.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Reads to the end instead of asking for the size first, which also suits /proc files, whose
// reported size is 0. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The page reports the movie's first frame in its title, with what the
// resource timing saw of the emulator's own files (milliseconds).
const char* kPageScript = R"JS(
window.kestruneFlashReady = () => {
  const now = performance.now();
  const files = performance.getEntriesByType('resource').filter((e) => !e.name.startsWith('http'));
  const fetchEnd = Math.max(0, ...files.map((e) => e.responseEnd));
  document.title = 'ready ' + JSON.stringify({ready: now, fetched: fetchEnd, files: files.length});
};
)JS";

// Both engines get this same page. The movie's address is relative to the host, so it comes from
// Server, and allowScriptAccess lets the movie call kestruneFlashReady.
std::string Page() {
  return std::string("<!doctype html><html><body style='margin:0'>"
                     "<object id='movie' type='application/x-shockwave-flash' data='/kestrune.swf' "
                     "width='800' height='500'><param name='allowScriptAccess' value='always'></object><script>") +
         kPageScript + "</script></body></html>";
}

// Serves the page and the movie over loopback HTTP on this thread's main loop, so requests are
// answered only while RunUntil or Pump is turning it. The handler keeps a pointer to this object,
// which therefore must stay in place while the server exists.
class Server {
 public:
  explicit Server(std::string movie) : movie_(std::move(movie)), server_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(server_, nullptr, &Server::Serve, this, nullptr);
    // Port 0 lets the system pick a free port, which is why the address is read back from the
    // server after listening.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    char* base = g_uri_to_string(static_cast<GUri*>(uris->data));
    url_ = std::string(base) + "flash.html";
    g_free(base);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~Server() { g_object_unref(server_); }
  const std::string& url() const { return url_; }

 private:
  // The movie has one fixed path; any other path gets the page, also with status 200.
  static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
    auto* server = static_cast<Server*>(self);
    bool movie = std::string(path) == "/kestrune.swf";
    std::string body = movie ? server->movie_ : Page();
    soup_server_message_set_status(message, 200, nullptr);
    // |body| dies when the handler returns, so libsoup has to copy it.
    soup_server_message_set_response(message, movie ? "application/x-shockwave-flash" : "text/html",
                                     SOUP_MEMORY_COPY, body.data(), body.size());
  }
  std::string movie_;
  SoupServer* server_;
  std::string url_;
};

// first_frame is measured with this process's clock from the load start, fetched with the page's
// own clock; both are in milliseconds. The two have different zero points.
struct Sample {
  double first_frame = 0, fetched = 0, pss_mb = 0;
};

// The newest web process of ours: the one the last view started.
int NewestWebProcess() {
  // Stays 0 if no process matches; PssMegabytes then finds no file to open and yields 0.
  int newest = 0;
  unsigned long long newest_start = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    // Names that are not numbers, such as "self", turn into 0 and are skipped.
    int pid = atoi(entry->d_name);
    if (pid <= 0) continue;
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    // A process may end between the listing and the read; its empty stat text is dropped here. The
    // name lacks its last letter because the kernel keeps 15 characters of it.
    if (close == std::string::npos || stat.find("(WebKitWebProces") == std::string::npos) continue;
    int ppid = 0;
    unsigned long long start = 0;
    // Fields after the name: state ppid ... starttime is field 22.
    std::vector<std::string> fields;
    // Starts past the ") " that ends the name. Searching for the last parenthesis above keeps one
    // inside a name from shifting the fields.
    for (size_t at = close + 2; at < stat.size();) {
      size_t end = stat.find(' ', at);
      // For the last field |end| is npos, and substr then takes the rest of the text.
      fields.push_back(stat.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    // fields[0] is field 3 of the line, so field N sits at N - 3: the parent pid (field 4) at 1
    // and the start time (field 22) at 19. Hence at least 20 entries.
    if (fields.size() < 20) continue;
    ppid = atoi(fields[1].c_str());
    start = strtoull(fields[19].c_str(), nullptr, 10);
    // Only direct children of this process count, which leaves out other programs' web processes.
    // Start times are in clock ticks; on a tie the one listed later wins.
    if (ppid == getpid() && start >= newest_start) newest = pid, newest_start = start;
  }
  closedir(proc);
  return newest;
}

// The proportional set size divides each shared page among the processes that map it, so libraries
// shared with other processes are not counted in full.
double PssMegabytes(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long kb = 0;
  while (file >> key) {
    // Compares whole words, so lines such as "Pss_Anon:" do not match. The value is in kB: 204800
    // gives 200.0.
    if (key == "Pss:") {
      file >> kb;
      break;
    }
  }
  return kb / 1024.0;
}

// Reads the page's report out of the title.
void ReadReport(const std::string& title, Sample& sample) {
  // In 'ready {"ready":812,"fetched":240.5,"files":3}' the key "fetched" is found with its quotes
  // and colon; 7 letters plus 3 skip to 240.5, and parsing stops at the comma. g_ascii_strtod is
  // used because gtk_init sets the user's locale, where a decimal comma could break strtod. A
  // missing key gives 0.
  auto number = [&](const char* key) {
    size_t at = title.find(std::string("\"") + key + "\":");
    return at == std::string::npos ? 0.0 : g_ascii_strtod(title.c_str() + at + strlen(key) + 3, nullptr);
  };
  // first_frame is not taken from the title; the callers compute it from their own time points.
  sample.fetched = number("fetched");
}

// The client's engine.
class FlashApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    // The process type is empty for the browser process, so the switch is added there alone.
    if (type.empty()) command_line->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
  }
  IMPLEMENT_REFCOUNTING(FlashApp);
};

// Client and handlers in one object. Its callbacks record the two time points and the title, and
// EngineRun polls them.
class Client : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefDisplayHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_transition_type_t) override {
    // Subframes are ignored so that they cannot move the start of the measurement.
    if (frame->IsMain()) started = Clock::now();
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& text) override {
    // Other titles may come first; the "ready " prefix marks the page's report. The time is taken
    // here, in the UI process, so it can be compared with |started|.
    if (text.ToString().rfind("ready ", 0) == 0) title = text.ToString(), ready = Clock::now();
  }
  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  Clock::time_point started, ready;
  std::string title;
  IMPLEMENT_REFCOUNTING(Client);
};

Sample EngineRun(GtkWidget* fixed, const std::string& url) {
  CefRefPtr<Client> client = new Client();
  CefWindowInfo info;
  info.SetAsChild(fixed, CefRect(0, 0, 800, 500));
  CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr, nullptr);
  // Waits for the movie's report, not for the load end, which says nothing about the first frame.
  RunUntil([&] { return !client->title.empty(); });
  Sample sample;
  // Counted from the load start, so the time CreateBrowser needs before that is left out.
  sample.first_frame = std::chrono::duration<double, std::milli>(client->ready - client->started).count();
  ReadReport(client->title, sample);
  Pump(2000);
  // Has to come before the close, while the view's process is alive and still the newest one.
  sample.pss_mb = PssMegabytes(NewestWebProcess());
  client->browser->GetHost()->CloseBrowser(true);
  RunUntil([&] { return client->closed; });
  return sample;
}

// The bare view: WebKit's own API only, the emulator's files from a scheme of
// its own, the same configuration apart from the renderer.
struct Bare {
  WebKitWebContext* context;
  // The emulator's script text, read once up front so that reading it from disk is in no run's
  // time.
  std::string loader;
};

void ServeBare(WebKitURISchemeRequest* request, gpointer folder) {
  std::string path = static_cast<const char*>(folder) + std::string(webkit_uri_scheme_request_get_path(request));
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  // A length of -1 tells WebKit that the size is unknown.
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), info ? g_file_info_get_size(info) : -1);
  bool wasm = g_str_has_suffix(path.c_str(), ".wasm");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Browsers compile WebAssembly while it streams in only if it is served as application/wasm.
  soup_message_headers_set_content_type(headers, wasm ? "application/wasm" : "text/javascript", nullptr);
  // The page comes from an http origin, so its requests to this scheme are cross-origin and need
  // this permission.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  // Opens the detailed resource timings of these cross-origin files to the page's script.
  soup_message_headers_append(headers, "Timing-Allow-Origin", "*");
  // The response takes over |headers|, so they are not freed below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, wasm ? "application/wasm" : "text/javascript");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  if (info) g_object_unref(info);
  g_object_unref(stream);
  g_object_unref(file);
}

Bare MakeBare(const std::string& folder) {
  Bare bare{webkit_web_context_new(), ReadFile(folder + "/ruffle.js")};
  // The handler gets its own copy of the folder name, released by g_free, so it does not depend on
  // the caller's string.
  webkit_web_context_register_uri_scheme(bare.context, "bare-flash", &ServeBare, g_strdup(folder.c_str()), g_free);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(bare.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare-flash");
  // Without this, cross-origin requests from the http page to a custom scheme are refused whatever
  // headers the response has.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare-flash");
  const gchar* languages[] = {"en-US", nullptr};
  webkit_web_context_set_preferred_languages(bare.context, languages);
  return bare;
}

// What Client records for the engine, filled in by the two signal handlers below.
struct BareRun {
  Clock::time_point started, ready;
  std::string title;
};

void OnBareLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<BareRun*>(data)->started = Clock::now();
}

void OnBareTitle(GObject* object, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
  auto* run = static_cast<BareRun*>(data);
  // The title can be null, and the signal also fires for titles other than the report.
  if (title && g_str_has_prefix(title, "ready ")) run->title = title, run->ready = Clock::now();
}

Sample BareViewRun(GtkWidget* fixed, const Bare& bare, const std::string& url, const char* renderer) {
  // The configuration has to stand before the loader in the same script, because the loader reads
  // it when it runs. publicPath sends requests for the emulator's other files to ServeBare.
  std::string script = "window.RufflePlayer = {config: {publicPath: 'bare-flash://runtime/', autoplay: 'on', "
                       "unmuteOverlay: 'hidden', splashScreen: false, preloader: false, "
                       "warnOnUnsupportedContent: false, logLevel: 'error', preferredRenderer: '" +
                       std::string(renderer) + "'}};\n" + bare.loader;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start, so the emulator is in place before the parser reaches the object
  // element.
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // These three properties can be set only at construction, hence g_object_new in place of a
  // webkit_web_view_new call.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", bare.context,
                                            "user-content-manager", content, "website-policies", policies, nullptr));
  // The view holds its own references; these give up the local ones.
  g_object_unref(content);
  g_object_unref(policies);
  webkit_settings_set_media_playback_requires_user_gesture(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), FALSE);
  gtk_fixed_put(GTK_FIXED(fixed), view, 0, 0);
  gtk_widget_set_size_request(view, 800, 500);
  gtk_widget_show(view);
  BareRun run;
  g_signal_connect(view, "load-changed", G_CALLBACK(&OnBareLoadChanged), &run);
  g_signal_connect(view, "notify::title", G_CALLBACK(&OnBareTitle), &run);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  RunUntil([&] { return !run.title.empty(); });
  Sample sample;
  sample.first_frame = std::chrono::duration<double, std::milli>(run.ready - run.started).count();
  ReadReport(run.title, sample);
  Pump(2000);
  sample.pss_mb = PssMegabytes(NewestWebProcess());
  // |run| is a local variable, so its handlers go before the view's teardown can emit further
  // signals.
  g_signal_handlers_disconnect_by_data(view, &run);
  gtk_widget_destroy(view);
  // Unlike EngineRun there is no closed flag to wait for, so a short pause gives the teardown
  // time.
  Pump(300);
  return sample;
}

// Without a |baseline| no ratios are printed.
void Report(const char* name, const std::vector<Sample>& samples, const std::vector<Sample>* baseline) {
  std::vector<double> first, fetched, pss;
  for (const Sample& s : samples) first.push_back(s.first_frame), fetched.push_back(s.fetched), pss.push_back(s.pss_mb);
  std::printf("%-22s first frame %7.0f ms (emulator fetched by %5.0f ms of the page)  web process %6.1f MB",
              name, Median(first), Median(fetched), Median(pss));
  if (baseline) {
    std::vector<double> bfirst, bpss;
    for (const Sample& s : *baseline) bfirst.push_back(s.first_frame), bpss.push_back(s.pss_mb);
    // Ratios of medians, not medians of ratios: 600 ms against 500 ms prints 1.20, and above 1
    // means slower or larger than the baseline.
    std::printf("  ratio time %.2f memory %.2f", Median(first) / Median(bfirst), Median(pss) / Median(bpss));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Five runs by default. Text that is not a number becomes 0 and is raised to 1.
  int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  gdk_set_allowed_backends("x11");  // As the client: a Wayland session runs it through XWayland.
  gtk_init(nullptr, nullptr);
  char* temp = g_dir_make_tmp("flash-bench-XXXXXX", nullptr);
  std::string movies = std::string(temp) + "/movies";
  // The test movies are generated anew for this run; a failing script ends the program before the
  // engine starts.
  std::string command = "python3 '" KESTRUNE_SOURCE_DIR "/demo/flash/make_movies.py' '" + movies + "'";
  if (system(command.c_str()) != 0) return 1;
  CefSettings settings{};
  settings.size = sizeof settings;
  settings.no_sandbox = 1;
  settings.runtime_dir_path = KESTRUNE_BENCH_ENGINE_RUNTIME_DIR;
  settings.cache_path = std::string(temp) + "/CefLocalStorage";
  settings.log_file = std::string(temp) + "/cef.log";
  if (!CefInitialize(CefMainArgs(), settings, new FlashApp(), nullptr)) return 1;
  Server server(ReadFile(movies + "/kestrune.swf"));
  Bare bare = MakeBare(KESTRUNE_BENCH_FLASH_DIR);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 500);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show_all(window);

  std::vector<Sample> engine, bare_canvas, bare_webgl;
  // Each round runs all three variants in turn, so a change in the machine's load does not fall on
  // one of them alone.
  for (int i = 0; i < runs; ++i) {
    engine.push_back(EngineRun(fixed, server.url()));
    bare_canvas.push_back(BareViewRun(fixed, bare, server.url(), "canvas"));
    bare_webgl.push_back(BareViewRun(fixed, bare, server.url(), "webgl"));
    std::printf("run %d: client %.0f ms %.1f MB, bare canvas %.0f ms %.1f MB, bare webgl %.0f ms %.1f MB\n", i + 1,
                engine.back().first_frame, engine.back().pss_mb, bare_canvas.back().first_frame,
                bare_canvas.back().pss_mb, bare_webgl.back().first_frame, bare_webgl.back().pss_mb);
  }
  std::printf("medians of %d runs:\n", runs);
  // Compared with the bare canvas run because both use the same renderer; the WebGL line below
  // then shows what the renderer alone changes in the bare view.
  Report("client (canvas)", engine, &bare_canvas);
  Report("bare view (canvas)", bare_canvas, nullptr);
  Report("bare view (webgl)", bare_webgl, &bare_canvas);
  gtk_widget_destroy(window);
  CefShutdown();
  return 0;
}
