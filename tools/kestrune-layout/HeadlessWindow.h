#pragma once

#include <string>

#include "skin/window/Window.h"

namespace layout_tool {

// A window that counts as having its native window, so that "Window" roots
// configure it, but never shows anything.
class HeadlessWindow : public ui::Window {
 public:
  explicit HeadlessWindow(const std::u16string& resource_path);

  // Stands in for the client windows' control factories: their element
  // names become plain controls that print under those names.
  ui::Control* CreateControl(const std::u16string& element_name) override;
};

}  // namespace layout_tool
