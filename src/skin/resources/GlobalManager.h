#pragma once

// Process-wide toolkit resources: the theme folder, the string table, the
// colour, font and class tables, the default text colour names and the
// image cache. UI thread only, without locks (checked in debug builds).
//
// Startup() does everything but building "global.xml": the layout builder
// does that and fills the tables through the adders below.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "skin/resources/Font.h"
#include "skin/resources/Image.h"
#include "skin/values/Geometry.h"

namespace ui {

class GlobalManager {
 public:
  // Theme folder = |resource_root| + |theme| (with a "/" appended when it
  // ends in neither "/" nor "\"); loads the string table from
  // |resource_root| + |language| + "/gdstrings.ini". Starts from empty tables.
  static void Startup(std::u16string_view resource_root, std::u16string_view theme,
                      std::u16string_view language);
  // Deletes every font and empties every table; default names return to
  // their initial values. Images still held by controls live on and leave
  // the cache when released.
  static void Shutdown();

  static const std::u16string& GetResourceRoot();
  // Always ends in "/" or "\" unless empty.
  static const std::u16string& GetThemePath();
  static void SetThemePath(std::u16string_view path);

  // --- String table ("gdstrings.ini") ---
  // Replaces the table with the file's entries; false (and an empty table)
  // when the file cannot be opened.
  static bool LoadStringTable(const std::u16string& path);
  // The same from text already in memory (UTF-8, read as the file would be).
  static void LoadStringTableFromText(std::string_view text);
  // The text for |id| with "\r" and "\n" decoded; empty for an empty or
  // unknown id.
  static std::u16string GetText(std::u16string_view id);
  static size_t GetTextCount();

  // --- Colour table ---
  static void AddColor(std::u16string_view name, Color value);
  // A "TextColor" element: |literal| is read with ReadColorLiteral. Empty
  // names or empty values add nothing.
  static void AddTextColor(std::u16string_view name, std::u16string_view literal);
  // The colour named |name|; an unknown name is added with 0 and gives 0.
  static Color GetColor(std::u16string_view name);
  // Colour attributes: a name of the table, else a "#AARRGGBB" literal, else
  // the table's answer for an unknown name (0, and the name is added).
  static Color ResolveColor(std::u16string_view name_or_literal);

  // --- Font table ---
  // Adds a font under |id| (an empty id becomes the decimal count of fonts
  // already in the table). The face "system" is the desktop's default UI
  // family. An id already present keeps its first font. With |is_default|
  // the default font id becomes this id either way. False when |face| is
  // empty (nothing added).
  static bool AddFont(std::u16string_view id, std::u16string_view face, int size_px, bool bold,
                      bool underline, bool italic, bool is_default);
  // The font under |id| (an empty id means the default font id); a fallback
  // font (the system family, 12 px) when there is none. Never null between
  // Startup and Shutdown.
  static const Font* GetFont(std::u16string_view id);
  // The font under exactly |id|, or nullptr.
  static const Font* FindFont(std::u16string_view id);
  static const std::u16string& GetDefaultFontId();
  static size_t GetFontCount();
  // The family the desktop uses for "sans-serif" (what "system" stands for).
  static std::u16string GetSystemFontFamily();

  // --- Global class table ---
  // Adds or replaces.
  static void AddClass(std::u16string_view name, std::u16string_view attribute_list);
  // Empty for an unknown class.
  static std::u16string GetClass(std::u16string_view name);

  // --- Default text colour names ---
  static void SetDefaultTextColor(std::u16string_view name);
  static const std::u16string& GetDefaultTextColor();  // "textdefaultcolor"
  static void SetDefaultDisabledTextColor(std::u16string_view name);
  static const std::u16string& GetDefaultDisabledTextColor();  // "textdefaultdisablecolor"

  // --- Images ---
  // Every "\" becomes "/", then every "//" becomes "/" (one pass, pairs from
  // the left). ".." parts are left for the file system.
  static std::u16string NormalizePath(std::u16string_view path);
  // A relative |file| is prefixed with the theme folder and |resource_path|
  // (a window's skin folder ending in a separator, may be empty); an
  // absolute one is used as it is. The result is normalised.
  static std::u16string ResolvePath(std::u16string_view resource_path, std::u16string_view file);
  // Shares the decoded image of |path| (normalised here); decodes it on
  // first use. nullptr when it cannot be decoded. The cache holds images
  // weakly: an entry goes when its last user lets go.
  static std::shared_ptr<Image> GetImage(std::u16string_view path);
  // Live entries of the image cache.
  static size_t GetImageCacheSize();
};

}  // namespace ui
