#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "forms/BasicForm.h"
#include "forms/FormClassNames.h"
#include "forms/FormMessages.h"
#include "platform/WindowTestSupport.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"
#include "platform/window/WindowRegistry.h"
#include "skin/layout/Toolkit.h"

namespace {

using namespace platform;
using testing_support::SpinUntil;
namespace fs = std::filesystem;

// The toolkit started on a copy of the program's resources without the
// game window's layout, for as long as this lives.
class ResourcesWithoutGameLayout {
 public:
  ResourcesWithoutGameLayout() {
    char pattern[] = "/tmp/kestrune-resources-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::copy(KESTRUNE_SOURCE_DIR "/resources", root_, fs::copy_options::recursive);
    fs::remove(root_ / "themes/default/cef/game.xml");
    Restart(root_.string() + "/");
  }
  ~ResourcesWithoutGameLayout() {
    Restart(KESTRUNE_SOURCE_DIR "/resources/");
    fs::remove_all(root_);
  }

 private:
  static void Restart(const std::string& root) {
    ui::Toolkit::Shutdown();
    ui::Toolkit::Startup(std::u16string(root.begin(), root.end()), u"themes/default", u"lang/zh_CN");
  }
  fs::path root_;
};

// Answers the toolkit's "Layout" message box as a player would, from inside
// the box's own modal loop.
class LayoutBoxAnswerer {
 public:
  LayoutBoxAnswerer() {
    source_ = g_timeout_add(50, [](gpointer self) -> gboolean {
      GList* windows = gtk_window_list_toplevels();
      for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        if (GTK_IS_DIALOG(window) && title && std::string(title) == "Layout" &&
            gtk_widget_get_visible(GTK_WIDGET(window))) {
          gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
          ++static_cast<LayoutBoxAnswerer*>(self)->answered;
        }
      }
      g_list_free(windows);
      return G_SOURCE_CONTINUE;
    }, this);
  }
  ~LayoutBoxAnswerer() { g_source_remove(source_); }
  int answered = 0;

 private:
  guint source_ = 0;
};

WindowHandle FindWindow(WindowHandle owner, const std::u16string& class_name) {
  for (NativeWindow* window : WindowRegistry::OwnedBy(owner))
    if (window->GetClassName() == class_name) return window;
  return nullptr;
}

// A game window whose layout cannot be loaded leaves the player with the
// start and login windows as they were, not with nothing on screen.
TEST(BasicFormTest, AGameWindowThatCannotBeCreatedLeavesStartAndLoginWindowsAlone) {
  ResourcesWithoutGameLayout resources;
  ASSERT_TRUE(dor_eved::BasicForm::Open());
  WindowHandle start = FindWindow(nullptr, dor_eved::kStartWindowClass);
  ASSERT_NE(start, nullptr);
  WindowHandle login = FindWindow(start, dor_eved::kLoginWindowClass);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(SpinUntil([&] { return IsWindowVisible(start) && IsWindowVisible(login); }));

  LayoutBoxAnswerer answerer;
  ASSERT_TRUE(PostOwnedMessage(start, dor_eved::WM_OPEN_GAME, 0,
                               std::make_unique<std::u16string>(u"http://127.0.0.1:8632/play/?m=game")));
  ASSERT_TRUE(SpinUntil([&] { return answerer.answered == 1; }));
  testing_support::Flush();
  EXPECT_EQ(FindWindow(nullptr, dor_eved::kGameWindowClass), nullptr);
  EXPECT_TRUE(IsWindowVisible(start));
  EXPECT_TRUE(IsWindowVisible(login));

  // Destroyed rather than closed: closing would end the test's loop.
  DestroyWindow(start);
  testing_support::Flush();
}

}  // namespace
