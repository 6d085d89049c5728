#pragma once

#include <string>
#include <utility>

#include "browser/CefControlBase.h"
#include "skin/window/ShadowWndBase.h"

namespace dor_eved {

// The game window: the game page under a title bar taken from the game
// address, with maximise/restore, thin sizing edges, sound muted while the
// window is inactive, and a close button that returns to the start window.
class CefGameForm : public ui::ShadowWndBase {
 public:
  // The timer that re-maximises the window when something starts it.
  static constexpr uintptr_t kMaximizeTimerId = 1001;

  explicit CefGameForm(std::u16string game_address);
  ~CefGameForm() override;

  // The window that receives WM_BACK_TO_START and WM_MOVE.
  void SetStartWindow(HWND start_window) { start_window_ = start_window; }
  // The account named in the title; empty for the default account. Before Create.
  void SetAccount(std::u16string account) { account_ = std::move(account); }

  // Window hooks:
  std::u16string GetWindowClassName() const override;
  std::u16string GetSkinFolder() const override { return u"cef"; }
  std::u16string GetSkinFile() const override { return u"game.xml"; }
  ui::Control* CreateControl(const std::u16string& element_name) override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  void InitWindow() override;
  LRESULT OnClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;

 private:
  void SubscribeBrowser();
  void SetTitleFromAddress();
  void OnSize(WPARAM kind);
  void OnActivate(WPARAM state);
  void SetEdgeThickness(int pixels);
  bool OnClicked(const ui::EventArgs& args);
  void BackToStart();

  // Non-owning: the controls belong to the layout tree.
  CefControlBase* browser_ = nullptr;
  ui::Control* title_label_ = nullptr;
  ui::Control* left_edge_ = nullptr;
  ui::Control* right_edge_ = nullptr;
  ui::Control* bottom_edge_ = nullptr;
  ui::Control* max_button_ = nullptr;
  ui::Control* restore_button_ = nullptr;
  std::u16string game_address_;
  std::u16string account_;
  HWND start_window_ = nullptr;
  bool back_to_start_posted_ = false;
};

}  // namespace dor_eved
