#pragma once

#include <string>

#include "browser/CefControlBase.h"
#include "forms/PopupThrottle.h"
#include "skin/window/ShadowWndBase.h"

namespace dor_eved {

// The login window: the platform's access page with the player's identity,
// a small browser toolbar, and the navigation policy that routes every
// address it meets (game pages to the start window, refused pages nowhere,
// new windows also to the desktop's web browser).
class CefForm : public ui::ShadowWndBase {
 public:
  CefForm(std::u16string uid, std::u16string file_name, std::u16string start_url);
  ~CefForm() override;

  // The window that receives WM_OPEN_GAME. Set once, before the native
  // window exists; read on the engine's thread afterwards.
  void SetStartWindow(HWND start_window) { start_window_ = start_window; }

  // Reloads the page, as the toolbar's "btn_refresh" does.
  void Reload();

  // Window hooks:
  std::u16string GetWindowClassName() const override;
  std::u16string GetSkinFolder() const override { return u"cef"; }
  std::u16string GetSkinFile() const override { return u"cef.xml"; }
  ui::Control* CreateControl(const std::u16string& element_name) override;
  void InitWindow() override;
  LRESULT OnClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;

  // The navigation rule: true cancels the navigation. Engine thread.
  bool OnBeforeBrowse(const std::u16string& address);
  // The new-window rule: true loads the address in this window too. A web
  // address also goes to the system browser; without a user gesture at most
  // once a second (the rest are dropped and logged). Engine thread.
  bool OnPopupLink(const std::u16string& address, bool user_gesture);

 private:
  // The first address: start URL + "&uid=" + uid + "&suid=" + file name.
  std::u16string FirstAddress() const;
  void OnLoadEnd(int http_status_code);
  bool OnClicked(const ui::EventArgs& args);

  CefControlBase* browser_ = nullptr;  // Owned by the layout tree.
  HWND start_window_ = nullptr;
  std::u16string uid_;
  std::u16string file_name_;
  std::u16string start_url_;
  PopupThrottle popup_throttle_;  // engine thread
};

}  // namespace dor_eved
