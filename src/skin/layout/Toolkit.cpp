#include "skin/layout/Toolkit.h"

#include "skin/controls/ChildBox.h"
#include "skin/controls/Control.h"
#include "skin/layout/LayoutCache.h"
#include "skin/layout/WindowBuilder.h"
#include "skin/resources/GlobalManager.h"
#include "skin/window/Window.h"

namespace ui {

void Toolkit::Startup(const std::u16string& resource_root, const std::u16string& theme,
                      const std::u16string& language) {
  GlobalManager::Startup(resource_root, theme, language);
  ChildBox::SetLayoutLoader(&LayoutCache::CreateControl);
  // A window object without a native window: the "Global" root is taken,
  // window attributes are not, and no control factory is asked.
  Window global_window;
  WindowBuilder().Create(u"global.xml", &global_window, nullptr);
}

void Toolkit::Shutdown() {
  ChildBox::SetLayoutLoader(nullptr);
  LayoutCache::Clear();
  GlobalManager::Shutdown();
}

}  // namespace ui
