/*
 * Carries out the tool's commands with the toolkit's own reader, builder and painter, without
 * showing a window. The check, tree and render commands share one path: ToolkitScope starts the
 * toolkit, BuildDocument fills a BuiltDocument, and the result is then judged, printed or painted.
 * In each of them the scope is declared before the document, so the controls and the window are
 * destroyed before the toolkit shuts down. The string and value commands need no document and call
 * the string table or the value readers directly. Results and document errors go to standard
 * output, skipped parts to standard error.
 */
#include "LayoutCommands.h"

#include <cairo.h>

#include <cstdio>
#include <memory>

#include "HeadlessWindow.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/layout/SkipReport.h"
#include "skin/layout/Toolkit.h"
#include "skin/layout/WindowBuilder.h"
#include "skin/resources/GlobalManager.h"
#include "skin/values/ImageAttribute.h"
#include "skin/values/ValueReader.h"
#include "skin/window/ShadowBox.h"
#include "skin/xml/XmlReader.h"

namespace layout_tool {

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

void PrintTo(std::FILE* stream, const std::u16string& line) {
  const std::string text = ToUtf8(line);
  // Written by length, so a null character inside the text does not cut the line short.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

void Print(const std::u16string& line) { PrintTo(stdout, line); }

std::u16string Number(int value) {
  return FromUtf8(std::to_string(value));
}

std::u16string Pair(int a, int b) {
  return Number(a) + u',' + Number(b);
}

std::u16string Quad(const ui::Rect& r) {
  return Number(r.left) + u',' + Number(r.top) + u',' + Number(r.right) + u',' + Number(r.bottom);
}

std::u16string Bool(bool value) {
  return value ? u"true" : u"false";
}

std::u16string ShippedTheme() {
  // Joined without a separator, so the program folder has to end with one.
  return platform::GetProgramFolder() + u"resources/themes/default";
}

std::u16string ShippedLanguageFolder() {
  return platform::GetProgramFolder() + u"resources/lang/zh_CN";
}

// Starts the toolkit on the chosen theme with the shipped language strings.
class ToolkitScope {
 public:
  explicit ToolkitScope(const Options& options) {
    // Only the theme can be chosen here. options.lang names a single strings file and is used by
    // RunString alone.
    ui::Toolkit::Startup(u"", options.theme.empty() ? ShippedTheme() : options.theme, ShippedLanguageFolder());
  }
  ~ToolkitScope() { ui::Toolkit::Shutdown(); }
  // Not copyable, so that each Startup is matched by one Shutdown.
  ToolkitScope(const ToolkitScope&) = delete;
  ToolkitScope& operator=(const ToolkitScope&) = delete;
};

// The folder of |file| relative to the theme folder, so that images named
// in the document resolve as they do for a window of that skin folder.
std::u16string ResourcePathOf(const std::u16string& file) {
  // A relative path is already relative to the theme and needs only its folder part.
  std::u16string folder = platform::FolderOf(ui::GlobalManager::NormalizePath(file));
  const std::u16string& theme = ui::GlobalManager::GetThemePath();
  if (folder.starts_with(u"/")) {
    const std::u16string normalized_theme = ui::GlobalManager::NormalizePath(theme);
    // Both sides are normalized before they are compared. If they come out as /t/ and /t/a/, then
    // a/ remains. A file outside the theme gets an empty resource path.
    if (!folder.starts_with(normalized_theme)) return {};
    folder.erase(0, normalized_theme.size());
  }
  return folder;
}

// A document read and built for the headless window.
struct BuiltDocument {
  // Declared before |root| because members are destroyed in reverse order: the controls go first,
  // then the window they were built for.
  std::unique_ptr<HeadlessWindow> window;
  std::unique_ptr<ui::Control> root;
  bool global = false;  // a "Global" root: resources only, never a window
};

// Reports what the build skips on standard error while it lives.
class SkipReportScope {
 public:
  explicit SkipReportScope(const std::u16string& path) {
    // The path is captured by copy, as the reporter is kept after this constructor returns.
    ui::SetSkipReporter([path](const std::u16string& line) { PrintTo(stderr, path + u": " + line); });
  }
  // Clears the reporter instead of putting an earlier one back, so these scopes must not be
  // nested.
  ~SkipReportScope() { ui::SetSkipReporter(nullptr); }
  SkipReportScope(const SkipReportScope&) = delete;
  SkipReportScope& operator=(const SkipReportScope&) = delete;
};

// Reads |file| and builds it as the client does; prints the reader's error
// or why the build was abandoned and returns false when that fails.
bool BuildDocument(const std::string& file, BuiltDocument* built) {
  const std::u16string path = FromUtf8(file);
  ui::XmlDocument document;
  const ui::XmlResult result =
      document.LoadFile(ToUtf8(ui::WindowBuilder::ResolveDocumentPath(path)));
  if (!result) {
    Print(path + u": " + result.message + u" at \"" + result.position + u"\"");
    return false;
  }
  // Taken from the document itself, because the build result does not tell a "Global" root from a
  // window without controls. An empty document has no root and counts as not global.
  built->global = document.Root() && document.Root().Name() == u"Global";
  built->window = std::make_unique<HeadlessWindow>(ResourcePathOf(path));
  HeadlessWindow* window = built->window.get();
  // Holds a plain pointer to the window, which |built| keeps alive beyond the build.
  const ui::ControlCreator creator = [window](const std::u16string& name) { return window->CreateControl(name); };
  // Starts after the document has been read and ends on return, so it covers just the build.
  SkipReportScope report(path);
  ui::WindowBuilder builder;
  built->root = builder.CreateFromDocument(document, window, creator);
  // Only an abandoned build fails here. A null root is left to the callers, which treat it
  // differently.
  if (!builder.GetResult()) {
    Print(path + u": " + builder.GetResult().message);
    return false;
  }
  return true;
}

// Shows what the build left on the window: the values the document set and the defaults of the
// rest. The headless window counts as having a native one, otherwise a "Window" root would not
// configure it.
void PrintWindow(const ui::Window& window) {
  const ui::Size size = window.GetInitSize();
  const ui::Size min = window.GetMinInfo();
  const ui::Size max = window.GetMaxInfo();
  const ui::Size round = window.GetRoundCorner();
  Print(u"window size=" + Pair(size.cx, size.cy));
  Print(u"window mininfo=" + Pair(min.cx, min.cy));
  Print(u"window maxinfo=" + Pair(max.cx, max.cy));
  Print(u"window sizebox=" + Quad(window.GetSizeBox()));
  Print(u"window caption=" + Quad(window.GetCaptionRect()));
  Print(u"window roundcorner=" + Pair(round.cx, round.cy));
  Print(u"window shadowattached=" + Bool(window.IsShadowAttached()));
  Print(u"window shadowcorner=" + Quad(window.GetShadowCorner()));
  Print(u"window alphafix=" + Quad(window.GetAlphaFixCorner()));
  Print(u"window title=" + window.GetTitle());
}

// Prints a control before its children, two spaces deeper per level. With rectangles a line at
// depth 1 reads like: two spaces, then Button name="ok" 10,20,110,50. Rectangles mean something
// only after Arrange.
void PrintTree(ui::Control* control, int depth, bool with_rect) {
  std::u16string line(static_cast<size_t>(depth) * 2, u' ');
  line += control->GetClassName();
  if (!control->GetName().empty()) line += u" name=\"" + control->GetName() + u"\"";
  if (with_rect) line += u' ' + Quad(control->GetPos());
  Print(line);
  if (ui::Box* box = control->AsBox()) {
    for (size_t i = 0; i < box->GetCount(); ++i) PrintTree(box->GetItemAt(i), depth + 1, with_rect);
  }
}

// Stands in for the native window that would otherwise size the root. The origin is 0,0, so
// printed positions are relative to the root's corner.
void Arrange(ui::Control* root, ui::Size size) {
  root->SetPos(ui::Rect{0, 0, size.cx, size.cy});
}

std::u16string ImageText(const ui::ImageAttribute& image) {
  return u"file=" + image.file + u" dest=" + Quad(image.dest) + u" source=" + Quad(image.source) +
         u" corner=" + Quad(image.corner) + u" fade=" + Number(image.fade) + u" xtiled=" + Bool(image.xtiled) +
         u" ytiled=" + Bool(image.ytiled) + u" playcount=" + Number(image.playcount);
}

std::u16string ColorText(ui::Color color) {
  char text[16];
  // Eight digits with leading zeros, so 0x80 prints as #00000080. With the sign and the terminator
  // that takes 10 of the 16 bytes.
  std::snprintf(text, sizeof(text), "#%08X", static_cast<unsigned>(color));
  return FromUtf8(text);
}

}  // namespace

int RunCheck(const Options& options) {
  ToolkitScope toolkit(options);
  BuiltDocument built;
  // Reads files[0] unchecked; the caller must pass at least one file.
  if (!BuildDocument(options.files[0], &built)) return kExitFailed;
  // The client refuses a window document without a control: "Failed to
  // load xml file". Only the global resource document needs none.
  if (!built.root && !built.global) {
    Print(FromUtf8(options.files[0]) + u": builds no control");
    return kExitFailed;
  }
  Print(u"ok");
  return kExitOk;
}

int RunTree(const Options& options) {
  ToolkitScope toolkit(options);
  BuiltDocument built;
  if (!BuildDocument(options.files[0], &built)) return kExitFailed;
  PrintWindow(*built.window);
  // A document without controls is no error here: its window lines have been printed and there is
  // no tree to add.
  if (!built.root) return kExitOk;
  if (options.size) Arrange(built.root.get(), *options.size);
  // Without a size nothing has been arranged, so the rectangles are left out.
  PrintTree(built.root.get(), 0, options.size.has_value());
  return kExitOk;
}

int RunRender(const Options& options) {
  ToolkitScope toolkit(options);
  BuiltDocument built;
  if (!BuildDocument(options.files[0], &built)) return kExitFailed;
  if (!built.root) {
    Print(FromUtf8(options.files[0]) + u": builds no control");
    return kExitFailed;
  }
  // Painted as the window shows it: inside its shadow when one is attached.
  if (built.window->IsShadowAttached()) built.root = ui::WrapInShadowBox(*built.window, std::move(built.root));
  // The caller must have set the size; an empty optional must not be dereferenced.
  const ui::Size size = *options.size;
  // Done after the wrapping, so the requested size covers the shadow too and the content gets what
  // is left inside it.
  Arrange(built.root.get(), size);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
  cairo_t* cr = cairo_create(surface);
  built.root->Paint(cr, ui::Rect{0, 0, size.cx, size.cy});
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before they are read for the file.
  cairo_surface_flush(surface);
  // A surface that could not be created carries its error, and the write returns it, so creation
  // needs no check of its own. The status is kept because the surface is destroyed before the
  // report.
  const cairo_status_t status = cairo_surface_write_to_png(surface, options.output.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    Print(FromUtf8(options.output) + u": " + FromUtf8(cairo_status_to_string(status)));
    return kExitFailed;
  }
  return kExitOk;
}

int RunString(const Options& options) {
  // options.lang is a complete file path, while the default adds the file name to the shipped
  // folder.
  const std::u16string file =
      options.lang.empty() ? ShippedLanguageFolder() + u"/gdstrings.ini" : options.lang;
  ui::GlobalManager::LoadStringTable(file);
  // options.files holds string ids here, printed one per line in the order given.
  for (const std::string& id : options.files) Print(ui::GlobalManager::GetText(FromUtf8(id)));
  return kExitOk;
}

int RunValue(const std::string& kind, const std::string& text) {
  const std::u16string value = FromUtf8(text);
  if (kind == "bool") {
    Print(Bool(ui::ReadBool(value)));
  } else if (kind == "int") {
    Print(Number(ui::ReadInt(value)));
  } else if (kind == "pair") {
    const ui::Size size = ui::ReadSize(value);
    Print(Pair(size.cx, size.cy));
  } else if (kind == "rect") {
    Print(Quad(ui::ReadRect(value)));
  } else if (kind == "length") {
    const std::optional<int> length = ui::ReadLength(value);
    // No value means that the text leaves a length as it was, which is printed as a word to keep
    // it apart from 0.
    Print(length ? Number(*length) : u"unchanged");
  } else if (kind == "color") {
    Print(ColorText(ui::ReadColorLiteral(value)));
  } else if (kind == "image") {
    Print(ImageText(ui::ParseImageDescription(value)));
  } else {
    // Nothing has been printed at this point, so the caller can show the usage text instead.
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace layout_tool
