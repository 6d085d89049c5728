#pragma once

#include <array>

#include "skin/controls/ImageSlot.h"
#include "skin/controls/Render.h"
#include "skin/controls/ScrollableBox.h"
#include "skin/controls/TextEditModel.h"

namespace ui {

// A text input: caret, selection, clipboard through the host, committed
// text from the input method (kChar with text), password mask, digits-only,
// read-only, prompt text, Enter and Tab handling and the 32,767 limit.
// Every change of the text raises kTextChange.
class RichEdit : public ScrollableBox {
 public:
  // The character shown for each character of a password.
  static constexpr char16_t kPasswordMask = u'\u25CF';

  RichEdit();

  std::u16string_view GetClassName() const override { return u"RichEdit"; }
  bool TakesCaptionPress() const override { return true; }
  void HandleEvent(const EventArgs& args) override;
  void OnTimer(int timer_id) override;
  Size EstimateContentSize(Size available) override;

  std::u16string GetText() const override { return model_.text(); }
  void SetText(const std::u16string& text) override;

  TextEditModel& model() { return model_; }
  const TextEditModel& model() const { return model_; }
  bool IsMultiLine() const { return model_.multi_line; }
  bool IsReadOnly() const { return model_.read_only; }
  bool IsPassword() const { return password_; }
  bool IsNumberOnly() const { return model_.number_only; }
  bool IsWantTab() const { return want_tab_; }
  bool IsWantReturnMsg() const { return want_return_msg_; }
  // The prompt text (or its id's text) while prompt mode is on; empty otherwise.
  std::u16string GetPromptText() const;
  // The text as drawn (masked for passwords).
  std::u16string DisplayText() const;

  // Editing as the keyboard does it; each returns whether the text changed.
  bool ReplaceSelection(const std::u16string& text);
  void Copy();
  bool Cut();
  bool Paste();

  // The caret position in the text for a window point.
  size_t IndexAtPoint(Point point);
  // The caret's rectangle in window coordinates.
  Rect CaretRect();

 protected:
  static const AttributeTable<RichEdit>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }
  // The "align" words of text input ("hcenter" centres across).
  void ApplyAlignWords(std::u16string_view value);

  void PaintStateImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  bool ScrollByWheel(const EventArgs& args) override;
  // A multi-line edit scrolls its text vertically as the box's content, so
  // that the vertical bar, the wheel and the caret move the same position.
  Size EstimateScrolledContent(const std::vector<Control*>& items, Size view) override;

 private:
  TextStyle Style() const;
  Rect TextRect() const;
  PangoLayoutPtr BuildLayout(cairo_t* cr, const std::u16string& text) const;
  // Top-left corner where the layout is drawn (alignment and scrolling).
  Point LayoutOrigin(PangoLayout* layout) const;
  void OnTextChanged();
  void OnCaretMoved();
  void HandleKey(const EventArgs& args);
  void MoveVertically(int lines, bool extend);
  void SetCaretVisible(bool visible);

  TextEditModel model_;
  bool password_ = false;
  bool want_tab_ = true;
  bool want_return_msg_ = false;
  bool return_msg_want_ctrl_ = false;
  bool rich_ = false;
  bool auto_vscroll_ = false;
  bool auto_hscroll_ = false;
  bool prompt_mode_ = false;
  std::u16string prompt_text_;
  std::u16string prompt_text_id_;
  std::u16string prompt_color_;
  std::u16string font_id_;
  std::u16string normal_text_color_;
  std::u16string disabled_text_color_;
  std::u16string caret_color_;
  HorAlign hor_align_ = HorAlign::kLeft;
  VerAlign ver_align_ = VerAlign::kTop;
  ImageSlot focused_image_;

  // How far the text is scrolled, in pixels.
  Point TextScroll() const;

  // Horizontal text scroll, and the vertical one of a single-line edit (a
  // multi-line edit uses the box's scroll position).
  Point text_scroll_;
  bool caret_visible_ = false;
  bool selecting_ = false;
};

}  // namespace ui
