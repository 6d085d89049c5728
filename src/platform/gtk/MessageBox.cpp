/*
 * Shows a modal, centred dialog with one OK button and blocks until it is dismissed, or prints
 * caption and text to stderr when the UI cannot start.
 */
#include "platform/MessageBox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/Text.h"
#include "platform/UiInit.h"

namespace platform {

namespace {

GtkMessageType ToGtk(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kInformation:
      return GTK_MESSAGE_INFO;
    case MessageBoxIcon::kWarning:
      return GTK_MESSAGE_WARNING;
    case MessageBoxIcon::kError:
      return GTK_MESSAGE_ERROR;
    case MessageBoxIcon::kNone:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

}  // namespace

void ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageBoxIcon icon) {
  std::string caption8 = ToUtf8(caption);
  std::string text8 = ToUtf8(text);
  if (!EnsureUiInitialized()) {
    std::fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
    return;
  }
  // The text goes in through "%s" because this parameter is a printf format; a "%" in the text
  // would otherwise be read as a conversion.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, ToGtk(icon), GTK_BUTTONS_OK, "%s",
                                             text8.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption8.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // gtk_dialog_run() leaves the dialog alive, so it is destroyed here.
  gtk_widget_destroy(dialog);
}

}  // namespace platform
