#include "skin/controls/ChildBox.h"

namespace ui {
namespace {

ChildBox::LayoutLoader& Loader() {
  static ChildBox::LayoutLoader loader;
  return loader;
}

}  // namespace

void ChildBox::SetLayoutLoader(LayoutLoader loader) { Loader() = std::move(loader); }

void ChildBox::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name == u"xmlfile") {
    xml_file_ = value;
    LoadContent();
    return;
  }
  Box::SetAttribute(name, value);
}

void ChildBox::OnHostChanged() {
  Box::OnHostChanged();
  LoadContent();
}

void ChildBox::LoadContent() {
  if (loaded_ || !GetHost() || xml_file_.empty() || !Loader()) return;
  loaded_ = true;
  if (std::unique_ptr<Control> content = Loader()(xml_file_)) Add(std::move(content));
}

}  // namespace ui
