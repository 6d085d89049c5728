// Web processes run in WebKit's sandbox: a page's process cannot read the
// player's files, and its log lines reach the engine log through the browser
// process. Run twice: on this machine, which runs the sandbox, and
// with no bubblewrap to be found (KESTRUNE_TEST_SANDBOX=off), where the
// engine says so once and runs without.
#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <iterator>

#include "engine/EngineFixture.h"
#include "engine/EngineLog.h"
#include "engine/TestMessages.h"

namespace {

using test::RunUntil;

constexpr char kWithout[] = "Web processes run without WebKit's sandbox";

bool SandboxExpected() {
  const char* mode = g_getenv("KESTRUNE_TEST_SANDBOX");
  return !mode || std::string(mode) != "off";
}

std::string ReadLog() {
  std::ifstream file(engine::EngineLog::Get().path());
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class SandboxTest : public test::EngineTest {
 protected:
  static void SetUpTestSuite() {
    StartEngine(nullptr);
    server_->Add("/page", "<html><body>page</body></html>");
  }

  // Whether the page's web process could open |path|.
  bool PageOpens(CefRefPtr<CefBrowser> browser, const std::string& path) {
    const size_t before = client_->CountMessages(test::kOpenFile);
    CefRefPtr<CefProcessMessage> ask = CefProcessMessage::Create(test::kOpenFile);
    ask->GetArgumentList()->SetString(0, path);
    browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, ask);
    EXPECT_TRUE(RunUntil([&] { return client_->CountMessages(test::kOpenFile) > before; }));
    for (auto it = client_->messages.rbegin(); it != client_->messages.rend(); ++it)
      if ((*it)->GetName() == CefString(test::kOpenFile)) return (*it)->GetArgumentList()->GetBool(0);
    return false;
  }
};

TEST_F(SandboxTest, APagesProcessCannotReadThePlayersFiles) {
  // A file of the player's, in the home folder the sandbox hides.
  std::string marker = std::string(g_get_home_dir()) + "/.kestrune-sandbox-marker-" + std::to_string(getpid());
  ASSERT_TRUE(g_file_set_contents(marker.c_str(), "private", -1, nullptr));
  CefRefPtr<CefBrowser> browser = CreateBrowser();
  LoadAndWait(browser, server_->Url("/page"));
  const bool sandboxed = SandboxExpected();
  EXPECT_EQ(PageOpens(browser, marker), !sandboxed);
  // The system's files stay readable (libraries, fonts, the configuration).
  EXPECT_TRUE(PageOpens(browser, "/etc/fonts/fonts.conf"));
  g_unlink(marker.c_str());

  // The web process's own log lines reach the log all the same (after its
  // answer: they go their own way).
  const std::string heard = "The render process opens " + marker + ": " + (sandboxed ? "no" : "yes");
  std::string log;
  EXPECT_TRUE(RunUntil([&] {
    log = ReadLog();
    return log.find(heard) != std::string::npos;
  })) << engine::EngineLog::Get().path() << ": " << log;
  EXPECT_EQ(Count(log, kWithout), sandboxed ? 0u : 1u) << log;
  if (!sandboxed) {
    EXPECT_NE(log.find(std::string(kWithout) + ": bubblewrap (bwrap) is not installed"), std::string::npos);
  }
}

}  // namespace
