/*
 * Compares the element name exactly, case included, and allocates a CefNativeControl on a match.
 */
#include "forms/ClientControlFactory.h"

#include "browser/CefNativeControl.h"

namespace dor_eved {

ui::Control* CreateClientControl(const std::u16string& element_name) {
  if (element_name == u"CefControl") return new CefNativeControl();
  return nullptr;
}

}  // namespace dor_eved
