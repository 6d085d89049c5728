#pragma once

#include <functional>
#include <memory>
#include <string>

#include "skin/controls/Box.h"

namespace ui {

// A container whose content comes from another layout document ("xmlfile"),
// loaded when the box joins a window.
class ChildBox : public Box {
 public:
  // Builds the root control of a document path (through the layout cache);
  // null when it cannot be loaded. Installed by the layout builder.
  using LayoutLoader = std::function<std::unique_ptr<Control>(const std::u16string& path)>;
  static void SetLayoutLoader(LayoutLoader loader);

  std::u16string_view GetClassName() const override { return u"ChildBox"; }

  const std::u16string& GetXmlFile() const { return xml_file_; }
  // Loads the document now, once, when the box has a window and a file.
  void LoadContent();

 protected:
  static const AttributeTable<ChildBox>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  void OnHostChanged() override;

 private:
  std::u16string xml_file_;
  bool loaded_ = false;
};

}  // namespace ui
