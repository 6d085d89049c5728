// Engine start and stop, tasks, and the engine's value types.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCookieManager.h"
#include "engine/CefLifecycle.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefTask.h"
#include "engine/webkit/EngineContext.h"

namespace {

// Runs the default main context on this thread until done() holds or the time is up, and tells
// which of the two it was. done() is checked before each iteration, so a condition that already
// holds returns without dispatching anything. The iterations block; the guard is itself a source
// in that context, so it wakes the loop even when nothing else happens.
bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
  bool timed_out = false;
  guint guard = g_timeout_add_seconds(
      seconds, [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
  // A guard that fired has already removed itself, and g_source_remove on an unknown identifier
  // logs a critical message. One that is still pending has to go, because it holds the address of
  // the local timed_out.
  if (!timed_out) g_source_remove(guard);
  EXPECT_FALSE(timed_out);
  return !timed_out;
}

// Writes down the hooks the engine calls, in order, so that a test can compare the whole sequence.
// It is its own browser process handler, which puts the context hook in the same list as the
// application hooks.
class RecordingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> command_line) override {
    hooks.push_back("command-line:" + type.ToString());
    // An empty type stands for the browser process, and just that one gets the switches; other
    // processes leave no more than their entry in hooks. flash_path is read when the hook runs, so
    // a test can change it between two starts.
    if (type.empty()) {
      if (!flash_path.empty()) command_line->AppendSwitchWithValue("ppapi-flash-path", flash_path);
      command_line->AppendSwitch("process-per-site");
      command_line->AppendSwitchWithValue("enable-webgl", "1");
      command_line->AppendSwitchWithValue("force-device-scale-factor", "1");
    }
  }
  void OnRegisterCustomSchemes(CefSchemeRegistrar*) override { hooks.push_back("schemes"); }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override { hooks.push_back("context"); }

  std::vector<std::string> hooks;
  std::string flash_path = "PepperFlash/pepflashplayer.dll";
  IMPLEMENT_REFCOUNTING(RecordingApp);
};

// The pointers in argv lead into the strings of args, which is taken by value and so lives until
// the call returns. The array has no terminating null pointer; its length goes with it instead.
int Execute(std::vector<std::string> args, CefRefPtr<CefApp> app) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return CefExecuteProcess(CefMainArgs(static_cast<int>(argv.size()), argv.data()), app, nullptr);
}

TEST(LifecycleTest, ExecuteProcessDecidesTheRoleFromTheTypeSwitch) {
  const struct {
    std::vector<std::string> args;
    // -1 means that the caller is the browser process and goes on itself; 0 is the exit code of a
    // sub-process that has done its work. The hooks run in the second case and not in the first.
    int result;
    std::vector<std::string> hooks;
  } kCases[] = {
      {{"kestrune"}, -1, {}},
      {{"kestrune", "--no-sandbox", "page.html"}, -1, {}},
      {{"kestrune", "--type=renderer"}, 0, {"command-line:renderer", "schemes"}},
      {{"kestrune", "--lang=zh-CN", "--type=gpu-process"}, 0, {"command-line:gpu-process", "schemes"}},
  };
  for (const auto& c : kCases) {
    CefRefPtr<RecordingApp> app = new RecordingApp();
    EXPECT_EQ(Execute(c.args, app), c.result) << c.args.back();
    EXPECT_EQ(app->hooks, c.hooks) << c.args.back();
  }
  // Without arguments the process's own command line decides: no type here.
  EXPECT_LT(CefExecuteProcess(CefMainArgs(), nullptr, nullptr), 0);
}

TEST(LifecycleTest, InitializeMakesTheDataFolderAndLogAndCallsTheHooksInOrder) {
  char* temp = g_dir_make_tmp("engine-lifecycle-XXXXXX", nullptr);
  std::string data = std::string(temp) + "/cef_temp/";
  g_free(temp);
  g_mkdir_with_parents(data.c_str(), 0700);
  CefSettings settings{};
  settings.size = sizeof settings;
  settings.no_sandbox = 1;
  settings.multi_threaded_message_loop = 1;
  // Just the parent folder exists at this point; the successful start below has to create this
  // one.
  settings.cache_path = data + "CefLocalStorage";
  settings.log_file = data + "cef.log";
  CefRefPtr<RecordingApp> app = new RecordingApp();

  // No Flash folder beside this test, though the switch asks for one: the
  // engine does not start, and says why.
  ASSERT_FALSE(CefInitialize(CefMainArgs(), settings, app, nullptr));
  EXPECT_EQ(CefGetStartError().failure, CefStartFailure::kEngine);
  EXPECT_NE(CefGetStartError().details.find("The Flash runtime cannot be served: the Flash folder"), std::string::npos)
      << CefGetStartError().details;
  char* log = nullptr;
  // The log can be read right after the failed start, with no shut-down in between, and holds the
  // same reason as the start error.
  ASSERT_TRUE(g_file_get_contents((data + "cef.log").c_str(), &log, nullptr, nullptr));
  EXPECT_NE(std::string(log).find("The Flash runtime cannot be served"), std::string::npos) << log;
  g_free(log);

  // Without the switch it starts, with no Flash.
  app->flash_path.clear();
  // The failed start ran at least the command-line hook, since that is where the Flash switch
  // comes from. Its entries would spoil the exact comparison below.
  app->hooks.clear();
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app, nullptr));
  // Nothing follows the colon because the browser process has an empty type. The context hook
  // comes last, after the schemes are registered.
  EXPECT_EQ(app->hooks, (std::vector<std::string>{"command-line:", "schemes", "context"}));
  EXPECT_TRUE(g_file_test((data + "CefLocalStorage").c_str(), G_FILE_TEST_IS_DIR));
  ASSERT_TRUE(g_file_get_contents((data + "cef.log").c_str(), &log, nullptr, nullptr));
  EXPECT_NE(std::string(log).find("Flash content will not play"), std::string::npos) << log;
  EXPECT_NE(std::string(log).find("Switch process-per-site"), std::string::npos);
  g_free(log);

  const engine::ViewOptions& options = engine::EngineContext::Get()->view_options();
  // These values come from the switches that RecordingApp adds in its command-line hook, so they
  // show that the hook runs before the engine settles its view options.
  EXPECT_EQ(options.webgl, 1);
  EXPECT_EQ(options.process_model, engine::ProcessModel::kPerSite);
  EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, app, nullptr)) << "already running";
  CefShutdown();

  // The engine can start again after a shut-down.
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  CefShutdown();
}

TEST(LifecycleTest, PostedTasksRunLaterInOrder) {
  std::vector<int> order;
  // Far enough in the future that a busy machine cannot make it due before
  // the chain below has run.
  EXPECT_TRUE(CefPostDelayedTask(TID_UI, CefClosure([&] { order.push_back(3); }), 1000));
  EXPECT_TRUE(CefPostTask(TID_UI, CefClosure([&] { order.push_back(1); })));
  EXPECT_TRUE(CefPostTask(TID_UI, CefClosure([&] {
    order.push_back(2);
    // Posted from a running task: still not inline.
    CefPostTask(TID_UI, CefClosure([&] { order.push_back(4); }));
    order.push_back(22);
  })));
  EXPECT_TRUE(order.empty()) << "never inline";
  // Waiting for all five entries also means that, on success, no closure with a reference to order
  // is still queued when the test returns.
  RunUntil([&] { return order.size() == 5; });
  // 22 stands before 4 because the task posted from inside the second one waits until that one has
  // returned.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 22, 4, 3}));
}

TEST(LifecycleTest, ThreadsOfThisProcess) {
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  EXPECT_FALSE(CefCurrentlyOn(TID_RENDERER));
  // Tasks for threads that this process does not have are refused with false instead of being
  // queued.
  EXPECT_FALSE(CefPostTask(TID_FILE, CefClosure([] {})));
  EXPECT_FALSE(CefPostTask(TID_RENDERER, CefClosure([] {})));
  // Starts as true, so that the false expected below can only have been written by the other
  // thread.
  bool on_ui_elsewhere = true;
  bool ran = false;
  std::thread other([&] {
    on_ui_elsewhere = CefCurrentlyOn(TID_UI);
    // Posted from the other thread but run on this one, once RunUntil iterates the main context;
    // that is why ran is still awaited after the join.
    CefPostTask(TID_UI, CefClosure([&] { ran = true; }));
  });
  // The join makes the other thread's write visible here, so a plain bool is enough.
  other.join();
  EXPECT_FALSE(on_ui_elsewhere);
  RunUntil([&] { return ran; });
}

TEST(LifecycleTest, CookieManagerRecordsSchemes) {
  CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager, CefCookieManager::GetGlobalManager(nullptr));
  manager->SetSupportedSchemes({"http", "https"}, true, nullptr);
  std::vector<CefString> schemes = manager->GetSupportedSchemes();
  // The given schemes come first and in their order. The length is not checked, since the second
  // argument asks for the default schemes as well.
  EXPECT_EQ(schemes.front(), CefString("http"));
  EXPECT_EQ(schemes[1], CefString("https"));
}

TEST(LifecycleTest, GameSocketEndpointsStartTheSocketRelayWithTheEngine) {
  char* temp = g_dir_make_tmp("engine-relay-XXXXXX", nullptr);
  std::string folder = temp;
  g_free(temp);
  std::string log_file = folder + "/cef.log";
  CefSettings settings{};
  settings.size = sizeof settings;
  settings.no_sandbox = 1;
  settings.log_file = log_file;
  // One usable entry and one that is not: the bad one is skipped with a line in the log, and the
  // start still succeeds with a single proxy. The site list below is treated the same way.
  settings.game_socket_endpoints = "127.0.0.1:8634, nonsense";
  settings.game_socket_sites = "127.0.0.1:8632, game.example/wd";

  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  const std::vector<engine::SocketProxy>& proxies = engine::EngineContext::Get()->socket_proxies();
  ASSERT_EQ(proxies.size(), 1u);
  EXPECT_EQ(proxies[0].host, "127.0.0.1");
  EXPECT_EQ(proxies[0].port, 8634);
  // rfind with position 0 tests for a prefix. The relay's own port and the rest of the address are
  // left open.
  EXPECT_EQ(proxies[0].url.rfind("ws://127.0.0.1:", 0), 0u) << proxies[0].url;
  CefShutdown();
  char* log = nullptr;
  ASSERT_TRUE(g_file_get_contents(log_file.c_str(), &log, nullptr, nullptr));
  EXPECT_NE(std::string(log).find("skipped the game socket entry \"nonsense\""), std::string::npos);
  EXPECT_NE(std::string(log).find("skipped the site entry \"game.example/wd\""), std::string::npos);
  EXPECT_NE(std::string(log).find("pages of http://127.0.0.1:8632, https://127.0.0.1:8632"), std::string::npos);
  g_free(log);

  settings.game_socket_endpoints = "";
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  // The proxy of the first start must not carry over into this one.
  EXPECT_TRUE(engine::EngineContext::Get()->socket_proxies().empty());
  CefShutdown();
  g_remove(log_file.c_str());
  // g_rmdir removes a folder only when it is empty, so the log has to go first.
  g_rmdir(folder.c_str());
}

// Converts each case in both directions where that is possible. The last literal is split in two
// because \xFFb would be read as one longer hexadecimal escape.
TEST(EngineTypesTest, StringsConvertBetweenUtf8AndUtf16) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } kCases[] = {
      {"", u""},
      {"ascii", u"ascii"},
      {"请解压Cef.rar压缩包", u"请解压Cef.rar压缩包"},
      {"\xF0\x9F\x8E\xAE", u"\U0001F3AE"},  // outside the BMP: a surrogate pair
      {"a\xFF" "b", u"a\uFFFD" "b"},         // ill-formed input
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CefString(c.utf8).ToString16(), c.utf16) << c.utf8;
    // Ill-formed input does not survive the round trip: the byte FF becomes U+FFFD, which goes
    // back to UTF-8 as EF BF BD and not as FF.
    if (c.utf8.find('\xFF') == std::string::npos) {
      EXPECT_EQ(CefString(c.utf16).ToString(), c.utf8);
    }
  }
  EXPECT_EQ(CefString(std::u16string(1, u'\xD800')).ToString(), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_LT(CefString("a"), CefString("b"));
}

TEST(EngineTypesTest, ListValuesKeepTypesAndAnswerDefaultsOtherwise) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CallCppFunction");
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  list->SetString(0, "ShowMessageBox");
  // Index 1 is passed over, so the list grows to hold it as a null value. With the highest index
  // at 3 the size is 4, and index 4 is past the end, which gives the invalid type instead of null.
  list->SetInt(2, 7);
  list->SetBool(3, true);
  EXPECT_EQ(list->GetSize(), 4u);
  EXPECT_EQ(list->GetType(0), VTYPE_STRING);
  EXPECT_EQ(list->GetType(1), VTYPE_NULL);
  EXPECT_EQ(list->GetType(2), VTYPE_INT);
  EXPECT_EQ(list->GetType(3), VTYPE_BOOL);
  EXPECT_EQ(list->GetType(4), VTYPE_INVALID);
  // Reading a value as another type, or past the end, gives the default of the type asked for;
  // nothing is converted.
  EXPECT_EQ(list->GetInt(0), 0);
  EXPECT_EQ(list->GetString(2), CefString());
  EXPECT_FALSE(list->GetBool(9));
  CefRefPtr<CefProcessMessage> copy = message->Copy();
  // Changes the original after the copy was made. The copy still answers 7, so it has an argument
  // list of its own.
  list->SetInt(2, 8);
  EXPECT_EQ(copy->GetArgumentList()->GetInt(2), 7);
  EXPECT_EQ(copy->GetName(), CefString("CallCppFunction"));
}

TEST(EngineTypesTest, CommandLineKeepsSwitchOrderAndValues) {
  const char* argv[] = {"kestrune", "--type=renderer", "--enable-webgl=1", "--plain", "file", "--", "--not-a-switch"};
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateFromArgv(7, argv);
  line->AppendSwitchWithValue("force-device-scale-factor", "1");
  EXPECT_EQ(line->GetSwitchValue("type"), CefString("renderer"));
  EXPECT_TRUE(line->HasSwitch("plain"));
  EXPECT_EQ(line->GetSwitchValue("plain"), CefString());
  // The program comes first, then the switches in the order they were added, then the arguments.
  // The switch appended last therefore stands before "file". The bare "--" ends the switches and
  // is dropped itself, which makes "--not-a-switch" a plain argument.
  EXPECT_EQ(line->GetArgv(), (std::vector<std::string>{"kestrune", "--type=renderer", "--enable-webgl=1", "--plain",
                                                        "--force-device-scale-factor=1", "file", "--not-a-switch"}));
}

// Reports its own destruction through the pointer, so the flag has to outlive the last reference.
class Counted : public CefBaseRefCounted {
 public:
  explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { *destroyed_ = true; }
  bool* destroyed_;
  IMPLEMENT_REFCOUNTING(Counted);
};

TEST(EngineTypesTest, ReferencesDestroyTheObjectWithTheLastOne) {
  bool destroyed = false;
  CefRefPtr<Counted> first = new Counted(&destroyed);
  EXPECT_TRUE(first->HasOneRef());
  CefRefPtr<Counted> second = first;
  EXPECT_FALSE(first->HasOneRef());
  first = nullptr;
  EXPECT_FALSE(destroyed);
  // Moving hands the reference over and leaves second empty, so moved now holds the last one and
  // its reset destroys the object.
  CefRefPtr<Counted> moved = std::move(second);
  EXPECT_FALSE(second);
  moved.reset();
  EXPECT_TRUE(destroyed);
}

}  // namespace
