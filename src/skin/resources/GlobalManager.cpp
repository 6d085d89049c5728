/*
 * Keeps the toolkit's process-wide resources in one lazily built state object and answers lookups
 * by name from it. Startup empties that state, sets the theme folder and loads the strings;
 * colours, fonts and classes arrive afterwards through the adders. Image requests run from path
 * resolution through normalisation into the image cache. Lookups fall back instead of failing
 * where they can: unknown colours give 0 and unknown fonts the fallback font. Shutdown resets the
 * tables but keeps the state object, so another Startup can follow.
 */
#include "skin/resources/GlobalManager.h"

#include <pango/pangocairo.h>

#include <cassert>
#include <map>
#include <string>

#include "base/ThreadManager.h"
#include "platform/Text.h"
#include "platform/window/WindowApi.h"
#include "skin/resources/ImageCache.h"
#include "skin/resources/StringTable.h"
#include "skin/values/ValueReader.h"

namespace ui {

namespace {

// These are names, not colour values. State starts with them and Shutdown restores them, so a new
// state and an emptied one agree.
constexpr std::u16string_view kInitialTextColor = u"textdefaultcolor";
constexpr std::u16string_view kInitialDisabledTextColor = u"textdefaultdisablecolor";
constexpr int kFallbackFontSize = 12;

// std::less<> lets find() take a string view directly; only inserting has to build a key string.
template <typename Value>
using Table = std::map<std::u16string, Value, std::less<>>;

// Fonts sit behind unique_ptr, so a pointer handed out by GetFont or FindFont stays good while
// other fonts are added.
struct State {
  std::u16string resource_root;
  std::u16string theme_path;
  StringTable strings;
  Table<Color> colors;
  Table<std::unique_ptr<Font>> fonts;
  std::u16string default_font_id;
  std::unique_ptr<Font> fallback_font;
  Table<std::u16string> classes;
  std::u16string default_text_color{kInitialTextColor};
  std::u16string default_disabled_text_color{kInitialDisabledTextColor};
  ImageCache images;
};

// Built on the first call, so code running during static initialisation can use it without
// depending on initialisation order.
State& S() {
  static State state;
  return state;
}

// The tables have no locks: only the UI thread may touch them. Threads that
// never registered (tools, tests) count as the UI thread.
void AssertUIThread() {
  assert(base::ThreadManager::CurrentThreadId() == base::kThreadUI ||
         base::ThreadManager::CurrentThreadId() == base::kThreadNone);
}

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

// An empty folder gives the bare name; adding a separator there would turn a relative path into
// one at the file system root.
std::u16string JoinFolder(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += u'/';
  path += name;
  return path;
}

// On false, |out| may already hold part of the file, so callers must not use it.
bool ReadWholeFile(const std::string& path, std::string* out) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// Loads a font for the generic name and asks which family it really got. The font map belongs to
// Pango and is not released here; the context, the font and both descriptions are.
std::u16string QuerySystemFamily() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* wanted = pango_font_description_from_string("sans-serif");
  std::u16string family = u"sans-serif";
  if (PangoFont* font = pango_font_map_load_font(map, context, wanted)) {
    PangoFontDescription* got = pango_font_describe(font);
    // The name points into |got|, so it has to be copied before the description is freed.
    if (const char* name = pango_font_description_get_family(got); name && *name) family = platform::FromUtf8(name);
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(wanted);
  g_object_unref(context);
  return family;
}

}  // namespace

void GlobalManager::Startup(std::u16string_view resource_root, std::u16string_view theme,
                            std::u16string_view language) {
  AssertUIThread();
  Shutdown();
  State& s = S();
  s.resource_root.assign(resource_root);
  // The parts are joined as they stand, so the root must bring its own separator: "res/" and
  // "blue" give "res/blue", which SetThemePath stores as "res/blue/".
  SetThemePath(s.resource_root + std::u16string(theme));
  LoadStringTable(JoinFolder(s.resource_root + std::u16string(language), u"gdstrings.ini"));
}

// Font pointers given out earlier dangle after this call, so their users must be done with them
// first.
void GlobalManager::Shutdown() {
  AssertUIThread();
  State& s = S();
  s.resource_root.clear();
  s.theme_path.clear();
  s.strings.Clear();
  s.colors.clear();
  s.fonts.clear();
  s.default_font_id.clear();
  s.fallback_font.reset();
  s.classes.clear();
  s.default_text_color = kInitialTextColor;
  s.default_disabled_text_color = kInitialDisabledTextColor;
}

const std::u16string& GlobalManager::GetResourceRoot() {
  return S().resource_root;
}

const std::u16string& GlobalManager::GetThemePath() {
  return S().theme_path;
}

void GlobalManager::SetThemePath(std::u16string_view path) {
  std::u16string& theme = S().theme_path;
  theme.assign(path);
  if (!theme.empty() && !IsSeparator(theme.back())) theme += u'/';
}

// --- Strings ---

bool GlobalManager::LoadStringTable(const std::u16string& path) {
  AssertUIThread();
  std::string text;
  // A failed read also drops the previous table, so texts of an earlier language do not linger.
  if (!ReadWholeFile(platform::ToUtf8(path), &text)) {
    S().strings.Clear();
    return false;
  }
  S().strings.Load(text);
  return true;
}

void GlobalManager::LoadStringTableFromText(std::string_view text) {
  AssertUIThread();
  S().strings.Load(text);
}

std::u16string GlobalManager::GetText(std::u16string_view id) {
  return S().strings.Get(id);
}

size_t GlobalManager::GetTextCount() {
  return S().strings.Size();
}

// --- Colours ---

void GlobalManager::AddColor(std::u16string_view name, Color value) {
  AssertUIThread();
  if (name.empty()) return;
  S().colors.insert_or_assign(std::u16string(name), value);
}

void GlobalManager::AddTextColor(std::u16string_view name, std::u16string_view literal) {
  if (literal.empty()) return;
  AddColor(name, ReadColorLiteral(literal));
}

Color GlobalManager::GetColor(std::u16string_view name) {
  AssertUIThread();
  auto& colors = S().colors;
  auto it = colors.find(name);
  // This lookup can grow the table. A later AddColor for the same name replaces the 0.
  if (it == colors.end()) it = colors.emplace(std::u16string(name), 0).first;
  return it->second;
}

Color GlobalManager::ResolveColor(std::u16string_view name_or_literal) {
  auto& colors = S().colors;
  // The table comes first, so an entry named "#FF000000" would win over the literal of that
  // spelling. Literals read below are not added to the table.
  if (auto it = colors.find(name_or_literal); it != colors.end()) return it->second;
  if (!name_or_literal.empty() && name_or_literal.front() == u'#') return ReadColorLiteral(name_or_literal);
  return GetColor(name_or_literal);
}

// --- Fonts ---

bool GlobalManager::AddFont(std::u16string_view id, std::u16string_view face, int size_px, bool bold,
                            bool underline, bool italic, bool is_default) {
  AssertUIThread();
  if (face.empty()) return false;
  State& s = S();
  // With two fonts in the table, an empty id becomes "2".
  std::u16string key = id.empty() ? platform::FromUtf8(std::to_string(s.fonts.size())) : std::u16string(id);
  std::u16string family = face == u"system" ? GetSystemFontFamily() : std::u16string(face);
  if (!s.fonts.contains(key)) {
    s.fonts.emplace(key, std::make_unique<Font>(std::move(family), size_px, bold, underline, italic));
  }
  if (is_default) s.default_font_id = key;
  return true;
}

const Font* GlobalManager::GetFont(std::u16string_view id) {
  State& s = S();
  // While no default is set this looks up an empty id. AddFont never stores one, so the fallback
  // is used.
  if (const Font* font = FindFont(id.empty() ? std::u16string_view(s.default_font_id) : id)) return font;
  if (!s.fallback_font) {
    // Made on first need and kept outside the table, so it changes neither GetFontCount nor the
    // numbers given to empty ids.
    s.fallback_font = std::make_unique<Font>(GetSystemFontFamily(), kFallbackFontSize, false, false, false);
  }
  return s.fallback_font.get();
}

const Font* GlobalManager::FindFont(std::u16string_view id) {
  AssertUIThread();
  auto& fonts = S().fonts;
  auto it = fonts.find(id);
  return it == fonts.end() ? nullptr : it->second.get();
}

const std::u16string& GlobalManager::GetDefaultFontId() {
  return S().default_font_id;
}

size_t GlobalManager::GetFontCount() {
  return S().fonts.size();
}

std::u16string GlobalManager::GetSystemFontFamily() {
  // Queried once per process; the answer outlives Shutdown, so a later change of the desktop font
  // is not noticed.
  static const std::u16string family = QuerySystemFamily();
  return family;
}

// --- Classes ---

void GlobalManager::AddClass(std::u16string_view name, std::u16string_view attribute_list) {
  AssertUIThread();
  if (name.empty()) return;
  S().classes.insert_or_assign(std::u16string(name), std::u16string(attribute_list));
}

std::u16string GlobalManager::GetClass(std::u16string_view name) {
  auto& classes = S().classes;
  auto it = classes.find(name);
  return it == classes.end() ? std::u16string() : it->second;
}

// --- Default text colour names ---

void GlobalManager::SetDefaultTextColor(std::u16string_view name) {
  // The name is not looked up here, so its colour may be added later.
  S().default_text_color.assign(name);
}

const std::u16string& GlobalManager::GetDefaultTextColor() {
  return S().default_text_color;
}

void GlobalManager::SetDefaultDisabledTextColor(std::u16string_view name) {
  S().default_disabled_text_color.assign(name);
}

const std::u16string& GlobalManager::GetDefaultDisabledTextColor() {
  return S().default_disabled_text_color;
}

// --- Images ---

std::u16string GlobalManager::NormalizePath(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  // Both separators count alike, so "a\/b" becomes "a/b". Four in a row become two, and a second
  // call would make them one.
  for (size_t i = 0; i < path.size(); ++i) {
    bool sep = IsSeparator(path[i]);
    out += sep ? u'/' : path[i];
    // Each pair of separators becomes one; a run of three keeps two.
    if (sep && i + 1 < path.size() && IsSeparator(path[i + 1])) ++i;
  }
  return out;
}

std::u16string GlobalManager::ResolvePath(std::u16string_view resource_path, std::u16string_view file) {
  if (!file.empty() && IsSeparator(file.front())) return NormalizePath(file);
  // Nothing is inserted between the parts: theme "res/blue/", resource path "main/" and file
  // "a.png" give "res/blue/main/a.png".
  std::u16string full = S().theme_path;
  full += resource_path;
  full += file;
  return NormalizePath(full);
}

std::shared_ptr<Image> GlobalManager::GetImage(std::u16string_view path) {
  AssertUIThread();
  // The display scale is read on each call, so a request carries the scale in force at that
  // moment.
  return S().images.Get(NormalizePath(path), platform::GetDisplayScale());
}

size_t GlobalManager::GetImageCacheSize() {
  return S().images.Size();
}

}  // namespace ui
