#pragma once

#include "bridge/BridgeFunctions.h"
#include "platform/window/WindowTypes.h"

namespace dor_eved {

// The native function "ShowMessageBox" pages of the login and game windows
// call: shows the parameter text in a notice toast over |owner| and answers
// { "message": "Success." }.
void ShowMessageBoxForPage(platform::WindowHandle owner, const std::string& params, const ReportResult& report);

// The notice the login and game windows show when their page came back on
// its own after its web process ended; nothing while |owner| is hidden.
inline constexpr char16_t kPageReloadedNotice[] = u"页面已重新加载";
void ShowPageReloadedNotice(platform::WindowHandle owner);

// UTF-8 to UTF-16 where text that is not valid UTF-8 (or ends inside a
// character) gives the empty text.
std::u16string StrictUtf8ToUtf16(const std::string& text);

}  // namespace dor_eved
