#pragma once

#include <string>

#include "skin/controls/EventArgs.h"
#include "skin/window/WindowImplBase.h"
#include "skin/window/WindowRef.h"

namespace ui {
class Control;
class RichEdit;
}  // namespace ui

namespace dor_eved {

// A short notice over another window that closes itself after three
// seconds (or the delay it was shown with), on Escape, on a double click,
// on its "close_btn", or together with its owner. Each toast owns itself and
// deletes itself once its native window is gone; nobody keeps a pointer to
// it.
class Toast : public ui::WindowImplBase, public virtual base::SupportWeakCallback {
 public:
  static constexpr int kCloseDelayMs = 3000;

  // Whether the new toast takes the keyboard focus.
  enum class Focus { kTake, kLeave };

  // Shows |text| in a new toast owned by |owner| for |close_delay_ms|; with
  // Focus::kLeave the active window (of whichever application) stays
  // active. The toast while it is shown, for a caller that replaces it with
  // the next one. UI thread only.
  static ui::WindowRef<Toast> Show(const std::u16string& text, platform::WindowHandle owner, Focus focus = Focus::kTake,
                   int close_delay_ms = kCloseDelayMs);

  // Window hooks:
  std::u16string GetWindowClassName() const override { return u"Toast"; }
  uint32_t GetClassStyle() const override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  void InitWindow() override;
  std::u16string GetSkinFolder() const override { return u"toast"; }
  std::u16string GetSkinFile() const override { return u"toast.xml"; }

 private:
  Toast() = default;
  void SetContent(const std::u16string& text);
  bool OnClicked(const ui::EventArgs& args);

  ui::RichEdit* content_ = nullptr;   // the layout's "content"
  ui::Control* close_button_ = nullptr;  // the layout's "close_btn"
};

}  // namespace dor_eved
