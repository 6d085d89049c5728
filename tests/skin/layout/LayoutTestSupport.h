#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Text.h"
#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/layout/Toolkit.h"

namespace layout_test {

inline std::string FixturesDir() {
  return std::string(KESTRUNE_SOURCE_DIR) + "/tests/skin/layout/fixtures";
}

// A theme folder of its own under a fresh temporary directory, with the
// toolkit started on it. Documents are written into it by the test.
class TempTheme {
 public:
  explicit TempTheme(const std::string& global_xml = "<Global/>") {
    std::string pattern = ::testing::TempDir() + "layout_theme_XXXXXX";
    root_ = mkdtemp(pattern.data()) ? pattern : std::string();
    std::filesystem::create_directories(root_ + "/theme");
    Write("global.xml", global_xml);
    ui::Toolkit::Startup(platform::FromUtf8(root_ + "/"), u"theme", u"lang");
  }
  ~TempTheme() {
    ui::Toolkit::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTheme(const TempTheme&) = delete;
  TempTheme& operator=(const TempTheme&) = delete;

  // Writes |text| to |name| under the theme folder.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = ThemeDir() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void Remove(const std::string& name) const { std::filesystem::remove(ThemeDir() + "/" + name); }
  std::string ThemeDir() const { return root_ + "/theme"; }

 private:
  std::string root_;
};

// One line per control, two spaces of indent per depth: the class name and
// the name when there is one.
inline void AppendTree(const ui::Control* control, int depth, std::string* out) {
  *out += std::string(static_cast<size_t>(depth) * 2, ' ');
  *out += platform::ToUtf8(std::u16string(control->GetClassName()));
  if (!control->GetName().empty()) *out += " name=" + platform::ToUtf8(control->GetName());
  *out += '\n';
  if (ui::Box* box = const_cast<ui::Control*>(control)->AsBox()) {
    for (size_t i = 0; i < box->GetCount(); ++i) AppendTree(box->GetItemAt(i), depth + 1, out);
  }
}

inline std::string TreeText(const ui::Control* root) {
  std::string out;
  if (root) AppendTree(root, 0, &out);
  return out;
}

}  // namespace layout_test
