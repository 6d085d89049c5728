/*
 * Checks how request paths and the plug-in switch lead to Flash files and folders, which content
 * types and scripts go to the pages, and how locale names become language tags. The fixture builds
 * a real folder tree for each of its tests, because path resolution depends on what is on disk,
 * links included, and deletes it afterwards. The remaining tests need no files: they pass strings
 * to the engine's functions and compare what comes back.
 */
#include "engine/flash/FlashFiles.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>

#include "engine/webkit/PreferredLanguages.h"
#include "engine/flash/FlashRuntime.h"

namespace {

// A Flash folder with a file, a sub-folder and a secret beside the folder.
class FlashFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char* base = g_dir_make_tmp("flash-files-XXXXXX", nullptr);
    base_ = base;
    g_free(base);
    // Two levels below the temporary folder, so that a path climbing out with ".." still ends
    // inside the fixture's own tree.
    folder_ = base_ + "/cef/PepperFlash";
    g_mkdir_with_parents((folder_ + "/sub").c_str(), 0700);
    Write(folder_ + "/ruffle.js", "loader");
    Write(folder_ + "/sub/core.wasm", "wasm");
    // This file really exists where "/../secret.txt" leads, so a refusal cannot be put down to a
    // missing file. The link below has a real target for the same reason.
    Write(base_ + "/cef/secret.txt", "secret");
    ASSERT_EQ(symlink((base_ + "/cef/secret.txt").c_str(), (folder_ + "/escape.js").c_str()), 0);
  }
  void TearDown() override {
    // The path passes through a shell, hence the quotes. rm deletes the link itself and does not
    // follow it.
    std::string command = "rm -rf '" + base_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  static void Write(const std::string& path, const char* text) { g_file_set_contents(path.c_str(), text, -1, nullptr); }

  std::string base_, folder_;
};

TEST_F(FlashFolder, ServesOnlyRegularFilesInsideTheFolder) {
  // The refusals have to hold for the decoded path: "/%2E%2E%2Fsecret.txt" turns into
  // "/../secret.txt", and a decoded %00 would end a C string early, leaving "/ruffle.js".
  struct Case {
    const char* path;
    const char* file;  // relative to the folder; null = refused
  } const kCases[] = {
      {"/ruffle.js", "ruffle.js"},
      {"/sub/core.wasm", "sub/core.wasm"},
      {"/%72uffle.js", "ruffle.js"},          // escapes are decoded
      {"/../secret.txt", nullptr},
      {"/sub/../../secret.txt", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/%2E%2E%2Fsecret.txt", nullptr},       // an encoded separator is still one
      {"/..%5csecret.txt", nullptr},           // backslash
      {"/./ruffle.js", nullptr},
      {"//etc/passwd", nullptr},
      {"/%2fetc/passwd", nullptr},
      {"/ruffle.js%00.png", nullptr},
      {"/escape.js", nullptr},                 // a link out of the folder
      {"/sub", nullptr},                       // no listings
      {"/sub/", nullptr},
      {"/", nullptr},
      {"", nullptr},
      {"ruffle.js", nullptr},
      {"/missing.js", nullptr},
      {"/%zz", nullptr},
      {"/ruffle.js%", nullptr},
  };
  for (const Case& c : kCases) {
    std::optional<std::string> file = engine::ResolveFlashFile(folder_, c.path);
    if (!c.file) {
      EXPECT_FALSE(file) << c.path << " → " << file.value_or("");
      continue;
    }
    // The resolver's answer is compared with the real path, since the temporary folder may itself
    // be reached through a link. With a null buffer realpath allocates the result, which is freed
    // below.
    char* expected = realpath((folder_ + "/" + c.file).c_str(), nullptr);
    ASSERT_TRUE(file) << c.path;
    EXPECT_EQ(*file, expected) << c.path;
    free(expected);
  }
}

TEST(FlashFiles, FolderComesFromThePlugInPathSwitch) {
  EXPECT_EQ(engine::FlashFolderFromSwitch("/opt/k/cef", "PepperFlash\\pepflashplayer.dll"), "/opt/k/cef/PepperFlash");
  // Backslashes count as separators, the file name is cut off, and the rest is joined to the
  // engine folder with a single slash: "a\b/flash.dll" gives "a/b". A bare file name leaves the
  // engine folder itself, and an absolute path stands alone.
  EXPECT_EQ(engine::FlashFolderFromSwitch("/opt/k/cef/", "a\\b/flash.dll"), "/opt/k/cef/a/b");
  EXPECT_EQ(engine::FlashFolderFromSwitch("/opt/k/cef", "pepflashplayer.dll"), "/opt/k/cef");
  EXPECT_EQ(engine::FlashFolderFromSwitch("/opt/k/cef", "/usr/lib/flash/libflash.so"), "/usr/lib/flash");
  EXPECT_EQ(engine::FlashFolderFromSwitch("/opt/k/cef", ""), "");
}

TEST(FlashFiles, ContentTypesTheEmulatorNeeds) {
  // Browsers compile WebAssembly while it streams in only when it has exactly this type.
  EXPECT_STREQ(engine::FlashContentType("/a/72a20ef1.wasm"), "application/wasm");
  EXPECT_STREQ(engine::FlashContentType("/a/core.ruffle.js"), "text/javascript");
  EXPECT_STREQ(engine::FlashContentType("/a/LICENSE_MIT"), "application/octet-stream");
}

TEST(FlashFiles, ConfigurationMapsSocketsForTheListedOriginsAndKeepsQuotesInsideStrings) {
  std::string config = engine::FlashRuntime::ConfigScript();
  EXPECT_NE(config.find("publicPath: \"kestrune-flash://runtime/\""), std::string::npos);
  EXPECT_NE(config.find("socketProxy: []"), std::string::npos) << "every other frame gets no sockets";
  std::string sockets = engine::FlashRuntime::SocketScript({{"127.0.0.1", 8634, "ws://127.0.0.1:1/s\"</script>/0"}},
                                                           {"http://a.example:81", "https://[::1]"});
  EXPECT_NE(sockets.find(R"({"host":"127.0.0.1","port":8634,"proxyUrl":"ws://127.0.0.1:1/s\"\u003c/script>/0"})"),
            std::string::npos)
      << sockets;
  EXPECT_NE(sockets.find(R"(["http://a.example:81","https://[::1]"].indexOf(location.origin) < 0)"), std::string::npos)
      << sockets;
  // WebKit's patterns have no port; the script checks it.
  EXPECT_EQ(engine::FlashRuntime::UrlPatterns(
                {"http://a.example:81", "https://a.example:81", "http://a.example", "https://[::1]:8443"}),
            (std::vector<std::string>{"http://a.example/*", "https://a.example/*", "https://[::1]/*"}));
}

TEST(PreferredLanguages, FromLocaleNames) {
  using List = std::vector<std::string>;
  // The encoding is cut off and "_" becomes "-", so zh_CN.UTF-8 and zh_CN both give zh-CN, which
  // is kept once. "C" names no language and drops out.
  EXPECT_EQ(engine::PreferredLanguages({"zh_CN.UTF-8", "zh_CN", "zh.UTF-8", "zh", "C"}), (List{"zh-CN", "zh"}));
  EXPECT_EQ(engine::PreferredLanguages({"de_DE@euro", "de_DE", "de", "C"}), (List{"de-DE", "de"}));
  EXPECT_EQ(engine::PreferredLanguages({"C"}), (List{"en-US"}));
  EXPECT_EQ(engine::PreferredLanguages({"POSIX", "C.UTF-8"}), (List{"en-US"}));
  EXPECT_EQ(engine::PreferredLanguages({}), (List{"en-US"}));
  // A malformed name is skipped. en-US does not join the list here, because it stands in only when
  // no language is left.
  EXPECT_EQ(engine::PreferredLanguages({"x y", "fr"}), (List{"fr"}));
}

}  // namespace
