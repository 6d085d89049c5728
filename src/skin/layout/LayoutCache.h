#pragma once

#include <map>
#include <memory>
#include <string>

#include "skin/xml/XmlReader.h"

namespace ui {

class Control;

// Parsed documents of child boxes ("xmlfile"), kept by the path as written
// so that boxes loading the same document often read the file once. A
// document is kept only when it built a control. Entries live until
// Clear() (toolkit shut-down).
//
// UI thread only.
class LayoutCache {
 public:
  // A new control tree from the document at |path| (relative to the theme
  // folder, or absolute), built without a window and without a control
  // factory; nullptr when it cannot be read or builds nothing. Child boxes
  // inside it come with their content, as deep as BuildGuard allows.
  static std::unique_ptr<Control> CreateControl(const std::u16string& path);

  static void Clear();
  static size_t GetSize();

 private:
  static std::map<std::u16string, std::unique_ptr<XmlDocument>>& Documents();
  static std::unique_ptr<Control> Build(const std::u16string& path);
  // Gives child boxes inside |control| their content now.
  static void LoadNestedChildBoxes(Control* control);
};

}  // namespace ui
