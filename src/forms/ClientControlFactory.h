#pragma once

#include <string>

namespace ui {
class Control;
}

namespace dor_eved {

// The control factory of the login and game windows' layouts: "CefControl"
// becomes the client's browser control. Null for every other element name;
// the caller owns the result.
ui::Control* CreateClientControl(const std::u16string& element_name);

}  // namespace dor_eved
