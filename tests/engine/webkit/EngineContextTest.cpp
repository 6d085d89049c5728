// The sites process-per-site compares, and the GPU check that decides
// whether pages are composited.
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/webkit/EngineContext.h"
#include "engine/webkit/GpuDevice.h"

namespace {

TEST(SiteOfTest, SchemeHostAndPortMakeTheSite) {
  const struct {
    const char* url;
    const char* site;
  } kCases[] = {
      {"http://127.0.0.1:8631/game/s/wdAccess/?name=vopa", "http://127.0.0.1:8631"},
      {"http://127.0.0.1:8631/game/play/?m=game&sid=1|a|b", "http://127.0.0.1:8631"},
      {"http://127.0.0.1:8632/wd/", "http://127.0.0.1:8632"},      // another port, another site
      {"https://127.0.0.1:8631/", "https://127.0.0.1:8631"},      // another scheme, another site
      {"HTTP://Example.COM/x", "http://example.com:80"},
      {"http://example.com:80/x", "http://example.com:80"},       // the default port, written or not
      {"https://example.com", "https://example.com:443"},
      {"http://user:pw@example.com:8080/#top", "http://example.com:8080"},
      {"file:///opt/kestrune/resources/pages/stopped.html", ""},  // no host: shares with nobody
      {"about:blank", ""},
      {"data:text/html,<p>x</p>", ""},
      {"", ""},
      {"not an address", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(engine::SiteOf(c.url), c.site) << c.url;
}

// A stand-in for /dev/dri holding empty files of the given names.
class DriFolder {
 public:
  explicit DriFolder(const std::vector<const char*>& entries) {
    gchar* dir = g_dir_make_tmp("dri-XXXXXX", nullptr);
    path_ = dir ? dir : "";
    g_free(dir);
    for (const char* entry : entries) {
      paths_.push_back(path_ + "/" + entry);
      EXPECT_TRUE(g_file_set_contents(paths_.back().c_str(), "", 0, nullptr));
    }
  }
  ~DriFolder() {
    for (const std::string& path : paths_) g_remove(path.c_str());
    g_rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  const std::string& entry(size_t i) const { return paths_[i]; }

 private:
  std::string path_;
  std::vector<std::string> paths_;
};

// Only a render node is a GPU to draw with: a display-only card (simpledrm,
// a virtual machine's framebuffer) has a "card" node and no render node.
TEST(GpuDeviceTest, OnlyARenderNodeCounts) {
  const struct {
    std::vector<const char*> entries;
    bool gpu;
  } kCases[] = {
      {{"card0", "renderD128", "by-path"}, true},
      {{"renderD129"}, true},
      {{"card0", "by-path"}, false},
      {{}, false},
  };
  for (const auto& c : kCases) {
    DriFolder dri(c.entries);
    EXPECT_EQ(engine::HasGpuRenderNode(dri.path()), c.gpu) << c.entries.size();
  }
  EXPECT_FALSE(engine::HasGpuRenderNode("/nonexistent/dri"));

  // A render node the player may not open (root may open anything).
  if (geteuid() == 0) return;
  DriFolder dri({"renderD128"});
  g_chmod(dri.entry(0).c_str(), 0);
  EXPECT_FALSE(engine::HasGpuRenderNode(dri.path()));
}

}  // namespace
