#pragma once

#include <memory>
#include <string>

namespace ui {

class Control;

// Creates a control for an element name of the layout control table
// ("Control", "Label", "HBox", ..., "TreeView"); null for any other name.
std::unique_ptr<Control> CreateControlByClass(const std::u16string& name);

}  // namespace ui
