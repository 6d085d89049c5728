#pragma once

#include <string>

namespace ui {

// Start and end of the window toolkit for the whole process.
//
// UI thread only: Startup before the first window, Shutdown after the last
// one is gone (after the UI loop ends).
class Toolkit {
 public:
  // The theme folder is |resource_root| + |theme|, the language strings come
  // from |resource_root| + |language| + "/gdstrings.ini". Builds the theme's
  // "global.xml": default text colour names, fonts, colours and classes. A
  // missing or malformed "global.xml" leaves those tables empty.
  static void Startup(const std::u16string& resource_root, const std::u16string& theme,
                      const std::u16string& language);
  // Empties every table and deletes the fonts.
  static void Shutdown();
};

}  // namespace ui
