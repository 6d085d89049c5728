#pragma once

#include <memory>
#include <string>

#include "platform/window/WindowTypes.h"

namespace platform {

// A tooltip popup: plain text (no mnemonic or markup processing), "\n" line
// breaks, wrapped at a maximum width. It never takes the focus and shows
// whether or not its window is active. UI thread only.
class TooltipWindow {
 public:
  TooltipWindow();
  ~TooltipWindow();
  TooltipWindow(const TooltipWindow&) = delete;
  TooltipWindow& operator=(const TooltipWindow&) = delete;

  // Shows |text| with its top-left near |screen_point|, kept inside the
  // work area of the monitor that holds |on_monitor| (the control the text
  // belongs to; the pointer may be on another monitor's edge).
  void Show(const std::u16string& text, Point screen_point, int max_width, Point on_monitor);
  void Hide();
  bool IsVisible() const;
  const std::u16string& text() const { return text_; }
  // Screen rectangle of the popup while visible.
  Rect GetRect() const { return rect_; }
  // Size of the text alone after wrapping, in pixels.
  Point GetTextSize() const { return text_size_; }

 private:
  struct Popup;  // the toolkit's window
  void EnsureWidget();

  std::unique_ptr<Popup> popup_;
  std::u16string text_;
  std::string utf8_;
  int max_width_ = 300;
  Rect rect_;
  Point text_size_;
};

}  // namespace platform
