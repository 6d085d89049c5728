#pragma once

#include <memory>
#include <string>

#include "skin/controls/EventArgs.h"
#include "skin/window/WindowImplBase.h"
#include "skin/window/WindowRef.h"

namespace dor_eved {

class CefForm;
class CefGameForm;

// The start window: the hub of the client's windows. It reads the player's
// identity from config.ini, keeps the login window floating at its offset,
// opens a game window when the login window asks, comes back when the game
// window asks, and ends the UI loop when it closes.
class BasicForm : public ui::WindowImplBase {
 public:
  // Where the login window floats, from the start window's top-left corner.
  static constexpr int kLoginOffsetX = 57;
  static constexpr int kLoginOffsetY = 10;

  BasicForm();
  ~BasicForm() override;

  // Creates, centres and shows the start window for |account| (empty: the
  // default account; another one is named in the windows' titles). False when
  // it could not be created (its layout is missing; the toolkit has told the
  // player).
  static bool Open(const std::u16string& account = {});

  // Brings the client's windows to the front for the player who started the
  // account again: the game window when one is open, else the start window
  // with the login window. Nothing before the start window is open. UI thread.
  static void RaiseOpenWindows();

  // Window hooks:
  std::u16string GetWindowClassName() const override;
  std::u16string GetSkinFolder() const override { return u"cef"; }
  std::u16string GetSkinFile() const override { return u"basic.xml"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  void InitWindow() override;
  LRESULT OnClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;

 private:
  bool OnClicked(const ui::EventArgs& args);
  void PlaceLoginWindow();
  void OpenGame(std::unique_ptr<std::u16string> address);
  void BackToStart();
  void ReadConfig();
  void Raise();

  // The windows delete themselves; these empty when they go.
  ui::WindowRef<CefForm> login_;
  ui::WindowRef<CefGameForm> game_;  // the latest one
  std::u16string account_;
  std::u16string uid_;
  std::u16string file_name_;
  std::u16string start_url_;
};

}  // namespace dor_eved
