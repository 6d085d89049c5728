// A bare WebKitGTK view in a window of its own, as a measuring peer for the
// client's start-up: the process starts, opens a window with one view and
// loads the address it is given, with WebKit's defaults and its data under
// the folder it is given (fresh folder: a cold start). Nothing else; the
// page itself reports its load event to the server.
//   bare_view ADDRESS DATA_FOLDER [WIDTH HEIGHT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    g_printerr("usage: bare_view ADDRESS DATA_FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  std::string data = argv[2];
  std::string cache = data + "/Cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  int width = argc > 4 ? std::atoi(argv[3]) : 900;
  int height = argc > 4 ? std::atoi(argv[4]) : 600;
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
