#include "forms/NativeNotice.h"

#include "skin/controls/EventArgs.h"  // Before the toast, which uses it.
#include "forms/Toast.h"
#include "platform/Text.h"
#include "platform/window/WindowApi.h"

namespace dor_eved {

std::u16string StrictUtf8ToUtf16(const std::string& text) {
  return platform::IsValidUtf8(text) ? platform::FromUtf8(text) : std::u16string();
}

void ShowMessageBoxForPage(platform::WindowHandle owner, const std::string& params, const ReportResult& report) {
  Toast::Show(StrictUtf8ToUtf16(params), owner);
  if (report) report(false, R"({ "message": "Success." })");
}

void ShowPageReloadedNotice(platform::WindowHandle owner) {
  // Only a page the player can see needs explaining.
  if (platform::IsWindowVisible(owner)) Toast::Show(kPageReloadedNotice, owner);
}

}  // namespace dor_eved
