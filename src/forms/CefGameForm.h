#pragma once

#include <string>
#include <utility>

#include "browser/CefControlBase.h"
#include "forms/GameKeys.h"
#include "forms/GameSettings.h"
#include "skin/window/ShadowWndBase.h"
#include "skin/window/WindowRef.h"

namespace dor_eved {

class Toast;

// The game window: the game page under a title bar taken from the game
// address, with maximise/restore, thin sizing edges, sound muted while the
// window is inactive, and a close button that returns to the start window.
//
// What a player expects of a browser around the game, with keys that reach
// the window before the page and a focused movie: zoom (Ctrl+wheel, Ctrl+"=",
// Ctrl+"-", Ctrl+"0"; kept per account and game host), reload (F5, Ctrl+F5
// past the cache), a screenshot (Ctrl+Alt+S) and a mute of the player's own
// (Ctrl+M and the title bar's "btn_sound"/"btn_muted"; kept per account),
// which holds also while the window is active.
class CefGameForm : public ui::ShadowWndBase {
 public:
  // The timer that re-maximises the window when something starts it.
  static constexpr uintptr_t kMaximizeTimerId = 1001;
  // How long the zoom and mute notices stay.
  static constexpr int kNoticeMs = 1500;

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
  // The browser exists: it gets the kept zoom and the mute.
  void OnBrowserCreated();
  bool OnPreviewKey(WPARAM virtual_key, LPARAM modifiers);
  bool OnPreviewWheel(WPARAM wparam);
  void RunKey(GameKey key);
  // The page's host, whose zoom is kept.
  std::u16string ZoomHost() const;
  void SetZoom(int percent);
  void ApplyZoomOf(const std::u16string& address);
  void SetPlayerMuted(bool muted);
  void ApplyMute();
  void ShowMuteState();
  void SaveScreenshot();
  // One notice of the window's own at a time, without taking the focus from
  // the game.
  void ShowNotice(const std::u16string& text, int close_delay_ms = kNoticeMs);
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
  ui::Control* sound_button_ = nullptr;  // shown while the sound is on; mutes
  ui::Control* muted_button_ = nullptr;  // shown while muted; unmutes
  ui::WindowRef<Toast> notice_;
  GameSettings settings_{std::u16string()};
  int zoom_percent_ = 100;
  int wheel_delta_ = 0;  // smooth wheel turns gathered towards a whole notch
  bool player_muted_ = false;
  bool inactive_ = false;  // another window is active
  std::u16string game_address_;
  std::u16string account_;
  HWND start_window_ = nullptr;
  bool back_to_start_posted_ = false;
};

}  // namespace dor_eved
