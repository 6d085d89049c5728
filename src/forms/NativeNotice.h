#pragma once

#include "bridge/BridgeFunctions.h"
#include "platform/window/WindowTypes.h"

namespace ui {
class Window;
}

namespace dor_eved {

class CefControlBase;

// The native function "ShowMessageBox" pages of the login and game windows
// call: shows the parameter text in a notice toast over |owner| and answers
// { "message": "Success." }.
void ShowMessageBoxForPage(platform::WindowHandle owner, const std::string& params, const ReportResult& report);

// Registers "ShowMessageBox" with the page of |browser|, showing its toasts
// over |window| for as long as that window exists. The login and game
// windows do so at every load end.
void RegisterShowMessageBox(CefControlBase& browser, const ui::Window& window);

// The notice the login and game windows show when their page came back on
// its own after its web process ended; nothing while |owner| is hidden.
inline constexpr char16_t kPageReloadedNotice[] = u"页面已重新加载";
void ShowPageReloadedNotice(platform::WindowHandle owner);

}  // namespace dor_eved
