/*
 * Moves text between UTF-16 strings and the CLIPBOARD selection; if the UI cannot start, reads
 * come back empty and writes do nothing.
 */
#include "platform/window/Clipboard.h"

#include <gtk/gtk.h>

#include "platform/Text.h"
#include "platform/window/WindowApi.h"

namespace platform {

std::u16string GetClipboardText() {
  if (!InitializeUi()) return {};
  // Waiting runs the main loop, so window messages can arrive during this call.
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::u16string result = text ? FromUtf8(text) : std::u16string();
  g_free(text);
  return result;
}

void SetClipboardText(const std::u16string& text) {
  if (!InitializeUi()) return;
  std::string utf8 = ToUtf8(text);
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
}

}  // namespace platform
