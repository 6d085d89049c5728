#include "skin/controls/ControlFactory.h"

#include "skin/controls/Box.h"

namespace ui {

std::unique_ptr<Control> CreateControlByClass(const std::u16string& name) {
  if (name == u"Control") return std::make_unique<Control>();
  if (name == u"Box") return std::make_unique<Box>();
  if (name == u"HBox") return std::make_unique<HBox>();
  if (name == u"VBox") return std::make_unique<VBox>();
  if (name == u"TileBox") return std::make_unique<TileBox>();
  return nullptr;
}

}  // namespace ui
