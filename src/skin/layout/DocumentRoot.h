#pragma once

// What the root element of a layout document does besides holding the body:
// a "Window" root configures its window, a "Global" root the process-wide
// tables, and their resource children ("Font", "Class", "TextColor") fill
// those tables.

#include <string>
#include <string_view>

#include "skin/xml/XmlReader.h"

namespace ui {

class Window;

// "Image", "Font", "Class" and "TextColor": read only under the root and
// skipped wherever controls are built.
bool IsResourceElement(std::u16string_view name);

// A "Global" root: its attributes set the default text colour names, its
// "Font", "Class" and "TextColor" children fill the global tables.
void ApplyGlobalRoot(XmlNode root);

// A "Window" root: its attributes configure |window| in document order, its
// "Class" children fill the window's class table.
void ApplyWindowRoot(XmlNode root, Window& window);

// One window root attribute ("size", "caption", "shadowcorner", ...);
// false for a name that is none of them (nothing is changed).
bool ApplyWindowAttribute(Window& window, std::u16string_view name, std::u16string_view value);

// The attribute list a "Class" element defines: "value" as it stands,
// "_value" as a pair named "value", every other attribute but "name" as a
// pair of its own, leading whitespace removed.
std::u16string ClassAttributeList(XmlNode class_element);

}  // namespace ui
