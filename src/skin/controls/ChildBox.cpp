/*
 * Fills a box with the control tree of another layout document. Setting the file and joining a
 * window both call LoadContent, so either may come first.
 */
#include "skin/controls/ChildBox.h"

namespace ui {
namespace {

ChildBox::LayoutLoader& Loader() {
  static ChildBox::LayoutLoader loader;
  return loader;
}

}  // namespace

void ChildBox::SetLayoutLoader(LayoutLoader loader) { Loader() = std::move(loader); }

const AttributeTable<ChildBox>& ChildBox::Attributes() {
  static const AttributeTable<ChildBox> table = [] {
    AttributeTable<ChildBox> t(Box::Attributes());
    using Value = const std::u16string&;
    t.Add(u"xmlfile", [](ChildBox& c, Value v) {
      c.xml_file_ = v;
      c.LoadContent();
    });
    return t;
  }();
  return table;
}

void ChildBox::OnHostChanged() {
  Box::OnHostChanged();
  LoadContent();
}

void ChildBox::LoadContent() {
  if (loaded_ || !GetHost() || xml_file_.empty() || !Loader()) return;
  // Set before the loader runs, so a document that fails to load is not tried again on the next
  // host change.
  loaded_ = true;
  if (std::unique_ptr<Control> content = Loader()(xml_file_)) Add(std::move(content));
}

}  // namespace ui
