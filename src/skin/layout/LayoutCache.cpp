#include "skin/layout/LayoutCache.h"

#include "platform/Text.h"
#include "skin/controls/Control.h"
#include "skin/layout/WindowBuilder.h"

namespace ui {

std::map<std::u16string, std::unique_ptr<XmlDocument>>& LayoutCache::Documents() {
  static std::map<std::u16string, std::unique_ptr<XmlDocument>> documents;
  return documents;
}

std::unique_ptr<Control> LayoutCache::CreateControl(const std::u16string& path) {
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
