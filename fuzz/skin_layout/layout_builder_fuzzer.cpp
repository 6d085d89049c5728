// The layout reader and builder on arbitrary documents. The input is written
// to "fuzz.xml" in a theme folder of its own, so "Include" sources and child
// box files may name the document itself; the depth limit must end those
// loops. What builds is arranged, painted onto a small surface and handed to a
// window, as a window does.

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
