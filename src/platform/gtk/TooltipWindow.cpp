/*
 * Shows a text popup in a GTK window that is built on first use, then moved, hidden and shown
 * again. Show stores the text and wrap width, measures the wrapped layout, clamps the padded
 * rectangle into the work area and queues a redraw. The draw handler lays the text out again from
 * those stored members, through the same helper, so the measured size and the painted lines agree.
 */
#include "platform/window/TooltipWindow.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/Text.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/window/WindowApi.h"

namespace platform {

namespace {

constexpr int kPadding = 4;
constexpr char kFont[] = "Sans 9";

// The caller owns the returned layout and must unref it. WORD_CHAR wrapping breaks inside a word
// only when the word alone exceeds the limit.
PangoLayout* MakeLayout(PangoContext* context, const std::string& text, int max_width) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  pango_layout_set_width(layout, max_width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  return layout;
}

}  // namespace

struct TooltipWindow::Popup {
  GObjectPtr<GtkWidget> window;
};

TooltipWindow::TooltipWindow() = default;

// The draw handler holds a raw pointer to this object, so it is disconnected first. The explicit
// destroy is needed because GTK keeps its own reference to a toplevel window.
TooltipWindow::~TooltipWindow() {
  if (popup_) {
    g_signal_handlers_disconnect_by_data(popup_->window.get(), this);
    gtk_widget_destroy(popup_->window.get());
  }
}

void TooltipWindow::EnsureWidget() {
  if (popup_) return;
  popup_ = std::make_unique<Popup>();
  popup_->window = GObjectPtr<GtkWidget>::Ref(gtk_window_new(GTK_WINDOW_POPUP));
  gtk_window_set_type_hint(GTK_WINDOW(popup_->window.get()), GDK_WINDOW_TYPE_HINT_TOOLTIP);
  gtk_window_set_accept_focus(GTK_WINDOW(popup_->window.get()), FALSE);
  gtk_widget_set_app_paintable(popup_->window.get(), TRUE);
  g_signal_connect(popup_->window.get(), "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer data) -> gboolean {
    auto* self = static_cast<TooltipWindow*>(data);
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.94);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.46, 0.46, 0.46);
    cairo_set_line_width(cr, 1);
    // The half-pixel inset puts the one-pixel line on pixel centres: at width 100 it runs from 0.5
    // to 99.5 and stays sharp.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    PangoLayout* layout = MakeLayout(gtk_widget_get_pango_context(widget), self->utf8_, self->max_width_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, kPadding, kPadding);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
  }), this);
}

void TooltipWindow::Show(const std::u16string& text, Point screen_point, int max_width, Point on_monitor) {
  EnsureWidget();
  text_ = text;
  utf8_ = ToUtf8(text);
  max_width_ = std::max(1, max_width);
  PangoLayout* layout = MakeLayout(gtk_widget_get_pango_context(popup_->window.get()), utf8_, max_width_);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  text_size_ = Point{width, height};
  width += 2 * kPadding;
  height += 2 * kPadding;
  const Rect work = GetWorkAreaAt(on_monitor);
  // The inner max keeps the clamp range valid when the popup is larger than the work area. With a
  // work area of 0 to 1920, a width of 208 turns x 1800 into 1712; a width of 2000 gives x 0.
  int x = std::clamp(screen_point.x, work.left, std::max(work.left, work.right - width));
  int y = std::clamp(screen_point.y, work.top, std::max(work.top, work.bottom - height));
  rect_ = Rect{x, y, x + width, y + height};
  gtk_window_resize(GTK_WINDOW(popup_->window.get()), width, height);
  gtk_window_move(GTK_WINDOW(popup_->window.get()), x, y);
  gtk_widget_show(popup_->window.get());
  gtk_widget_queue_draw(popup_->window.get());
}

void TooltipWindow::Hide() {
  if (popup_) gtk_widget_hide(popup_->window.get());
}

bool TooltipWindow::IsVisible() const { return popup_ && gtk_widget_get_visible(popup_->window.get()); }

}  // namespace platform
