#include "HeadlessWindow.h"

#include "skin/controls/Control.h"

namespace layout_tool {

namespace {

// A plain control known by the element name a window's factory accepts.
class PlaceholderControl : public ui::Control {
 public:
  explicit PlaceholderControl(std::u16string element_name) : element_name_(std::move(element_name)) {}
  std::u16string_view GetClassName() const override { return element_name_; }

 private:
  std::u16string element_name_;
};

}  // namespace

HeadlessWindow::HeadlessWindow(const std::u16string& resource_path) {
  SetHasSystemWindow(true);
  SetResourcePath(resource_path);
}

ui::Control* HeadlessWindow::CreateControl(const std::u16string& element_name) {
  // The browser control of the login and game windows.
  if (element_name == u"CefControl") return new PlaceholderControl(element_name);
  return nullptr;
}

}  // namespace layout_tool
