#include "skin/layout/LayoutCache.h"

#include "platform/Text.h"
#include "skin/controls/ChildBox.h"
#include "skin/controls/Control.h"
#include "skin/layout/BuildGuard.h"
#include "skin/layout/WindowBuilder.h"

namespace ui {

std::map<std::u16string, std::unique_ptr<XmlDocument>>& LayoutCache::Documents() {
  static std::map<std::u16string, std::unique_ptr<XmlDocument>> documents;
  return documents;
}

std::unique_ptr<Control> LayoutCache::CreateControl(const std::u16string& path) {
  // The level stays entered while nested child boxes load, so that a file
  // naming itself ends at the depth limit.
  BuildGuard guard;
  if (!guard.EnterLevel()) return nullptr;
  std::unique_ptr<Control> control = Build(path);
  if (control) LoadNestedChildBoxes(control.get());
  return control;
}

// Child boxes inside cached content would load their own documents when the
// content joins a window, one after another and outside any build, where no
// guard could count the levels. Their content is built here instead.
void LayoutCache::LoadNestedChildBoxes(Control* control) {
  // A child box's own elements first: its loaded content has had its nested
  // boxes loaded already.
  if (Box* box = control->AsBox()) {
    for (size_t i = 0; i < box->GetCount(); ++i) LoadNestedChildBoxes(box->GetItemAt(i));
  }
  auto* child_box = dynamic_cast<ChildBox*>(control);
  if (child_box && !child_box->GetXmlFile().empty()) {
    const std::u16string file = child_box->GetXmlFile();
    // The box is not in a window yet, so clearing its file loads nothing
    // and keeps it from loading again later.
    child_box->SetAttribute(u"xmlfile", u"");
    if (std::unique_ptr<Control> content = CreateControl(file)) child_box->Add(std::move(content));
  }
}

std::unique_ptr<Control> LayoutCache::Build(const std::u16string& path) {
  auto& documents = Documents();
  auto it = documents.find(path);
  if (it != documents.end()) return WindowBuilder().CreateFromDocument(*it->second, nullptr, nullptr);

  auto document = std::make_unique<XmlDocument>();
  if (!document->LoadFile(platform::ToUtf8(WindowBuilder::ResolveDocumentPath(path)))) return nullptr;
  std::unique_ptr<Control> control = WindowBuilder().CreateFromDocument(*document, nullptr, nullptr);
  if (control) documents.emplace(path, std::move(document));
  return control;
}

void LayoutCache::Clear() {
  Documents().clear();
}

size_t LayoutCache::GetSize() {
  return Documents().size();
}

}  // namespace ui
