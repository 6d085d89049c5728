/*
 * Sets the default icon for the program's GTK windows, once per process. The icon theme is tried
 * first, by name; otherwise PNG files of several sizes are loaded from the program folder.
 */
#include "platform/window/WindowIcon.h"

#include <gtk/gtk.h>

#include "platform/Text.h"

namespace platform {

namespace {

constexpr char kIconName[] = "kestrune";
// The sizes make-icons.py draws; the window manager picks the one it needs.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool SetIconFromFolder(const std::string& icons) {
  GList* pictures = nullptr;
  for (int size : kIconSizes) {
    // Size 16 gives "16x16/apps/kestrune.png" under the folder. A size that fails to load is
    // skipped, and one picture is enough to succeed.
    std::string path = icons + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + kIconName + ".png";
    if (GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr)) pictures = g_list_append(pictures, picture);
  }
  if (!pictures) return false;
  gtk_window_set_default_icon_list(pictures);
  g_list_free_full(pictures, g_object_unref);
  return true;
}

}  // namespace

bool SetDefaultWindowIcon(const std::u16string& program_folder) {
  // The static keeps the first result, including a failure, so a later call with another folder
  // has no effect.
  static const bool set = [&program_folder] {
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kIconName)) {
      gtk_window_set_default_icon_name(kIconName);
      return true;
    }
    // The path is joined without a separator, so program_folder must end with one.
    return SetIconFromFolder(ToUtf8(program_folder) + "resources/icons/");
  }();
  return set;
}

}  // namespace platform
