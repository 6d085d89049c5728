// The layout reader and builder on arbitrary documents. The input is written
// to "fuzz.xml" in a theme folder of its own, so "Include" sources and child
// box files may name the document itself; the depth limit must end those
// loops. What builds is arranged, painted onto a small surface and handed to a
// window, as a window does. The theme holds a few images ("a.png" 8 x 8,
// "b.png" 3 x 2, "c.png" 1 x 1, "d.gif" three frames of 2 x 2), so that image
// descriptions reach the drawing code.

#include <cairo.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "skin/controls/Control.h"
#include "skin/layout/LayoutCache.h"
#include "skin/layout/Toolkit.h"
#include "skin/layout/WindowBuilder.h"
#include "skin/window/Window.h"

namespace {

std::string g_root;

class FuzzWindow : public ui::Window {
 public:
  FuzzWindow() { SetHasSystemWindow(true); }
  // A factory that knows one element, as the client's windows do.
  ui::Control* CreateControl(const std::u16string& element_name) override {
    return element_name == u"CefControl" ? new ui::Control() : nullptr;
  }
};

// Three 2 x 2 frames.
constexpr unsigned char kAnimatedGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53,
    0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00,
    0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04,
    0x04, 0x41, 0x10, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x14, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x0c, 0xc3, 0x30, 0x05, 0x00, 0x21, 0xf9,
    0x04, 0x00, 0x1e, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
    0x02, 0x04, 0x14, 0x45, 0x51, 0x05, 0x00, 0x3b};

// A frame of one colour round a middle of another, as nine-grid images are.
void WritePng(const std::string& name, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 1, 1, width - 2, height - 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(surface, (g_root + "/theme/" + name).c_str()) != CAIRO_STATUS_SUCCESS) std::abort();
  cairo_surface_destroy(surface);
}

void WriteThemeImages() {
  WritePng("a.png", 8, 8);
  WritePng("b.png", 3, 2);
  WritePng("c.png", 1, 1);
  FILE* file = std::fopen((g_root + "/theme/d.gif").c_str(), "wb");
  if (!file || std::fwrite(kAnimatedGif, 1, sizeof kAnimatedGif, file) != sizeof kAnimatedGif) std::abort();
  std::fclose(file);
}

bool WriteDocument(const uint8_t* data, size_t size) {
  FILE* file = std::fopen((g_root + "/theme/fuzz.xml").c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  return written;
}

// The top-left corner is enough to run every paint step of what lies there;
// a small surface keeps each input fast.
void Paint(ui::Control& root) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  cairo_t* cr = cairo_create(surface);
  root.Paint(cr, ui::Rect{0, 0, 640, 480});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/layout_builder_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_root = pattern;
  if (std::system(("mkdir -p '" + g_root + "/theme'").c_str()) != 0) std::abort();
  WriteThemeImages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteDocument(data, size)) return 0;
  // Fresh tables and cache for every input: a "Global" root fills them.
  ui::Toolkit::Startup(platform::FromUtf8(g_root + "/"), u"theme", u"lang");
  {
    FuzzWindow window;
    const ui::ControlCreator creator = [&window](const std::u16string& name) { return window.CreateControl(name); };
    std::unique_ptr<ui::Control> root = ui::WindowBuilder().Create(u"fuzz.xml", &window, creator);
    if (root) {
      root->SetPos(ui::Rect{0, 0, 640, 480});
      Paint(*root);
      window.SetRoot(std::move(root));
      (void)window.FindControl(u"closebtn");
    }
  }
  ui::Toolkit::Shutdown();
  return 0;
}
