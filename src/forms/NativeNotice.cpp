#include "forms/NativeNotice.h"

#include "browser/CefControlBase.h"
#include "forms/Toast.h"
#include "platform/Text.h"
#include "platform/window/WindowApi.h"
#include "skin/window/Window.h"

namespace dor_eved {

namespace {

// UTF-8 to UTF-16 where text that is not valid UTF-8 (or ends inside a
// character) gives the empty text.
std::u16string StrictUtf8ToUtf16(const std::string& text) {
  return platform::IsValidUtf8(text) ? platform::FromUtf8(text) : std::u16string();
}

}  // namespace

void ShowMessageBoxForPage(platform::WindowHandle owner, const std::string& params, const ReportResult& report) {
  Toast::Show(StrictUtf8ToUtf16(params), owner);
  if (report) report(false, R"({ "message": "Success." })");
}

void RegisterShowMessageBox(CefControlBase& browser, const ui::Window& window) {
  browser.RegisterNativeFunction(
      u"ShowMessageBox",
      window.ToWeakCallback([&window](const std::string& params, ReportResult report) {
        ShowMessageBoxForPage(window.GetHWND(), params, report);
      }),
      false);
}

void ShowPageReloadedNotice(platform::WindowHandle owner) {
  // Only a page the player can see needs explaining, and the player did not
  // ask for it: it must not restore a minimised window or take the keyboard
  // from whatever the player is typing into.
  if (platform::IsWindowVisible(owner) && !platform::IsIconic(owner))
    Toast::Show(kPageReloadedNotice, owner, Toast::Focus::kLeave);
}

void ShowDataFolderNotice(platform::WindowHandle owner, const std::u16string& folder) {
  // A sentence and a folder to read, at the start while the windows are
  // still coming up: three seconds are too short.
  constexpr int kReadingTimeMs = 10000;
  Toast::Show(kDataFolderNotice + folder, owner, Toast::Focus::kTake, kReadingTimeMs);
}

}  // namespace dor_eved
