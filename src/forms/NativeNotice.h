#pragma once

#include <string>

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
// its own after its web process ended: over a visible, not minimised
// |owner| only, and without taking the focus.
inline constexpr char16_t kPageReloadedNotice[] = u"页面已重新加载";
void ShowPageReloadedNotice(platform::WindowHandle owner);

// The notice the start window shows once when the player's data folder
// cannot be written: the client runs, but keeps neither login nor log.
inline constexpr char16_t kDataFolderNotice[] = u"数据文件夹无法写入，登录状态和日志不会被保存：";
void ShowDataFolderNotice(platform::WindowHandle owner, const std::u16string& folder);

}  // namespace dor_eved
