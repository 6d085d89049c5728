/*
 * Connects a text model to the screen and feeds it mouse, key, character and clipboard input.
 * Input changes the model first and then ends in OnCaretMoved, or in OnTextChanged when the text
 * itself changed; these keep the caret in view and repaint. No Pango layout is kept: painting, hit
 * testing and caret placement each build a fresh one from the display text and place it with
 * LayoutOrigin, so they agree only while they share that path. The vertical scroll is the box's
 * position for multi-line text and text_scroll_ for a single line, which TextScroll hides from
 * callers.
 */
#include "skin/controls/RichEdit.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "skin/resources/GlobalManager.h"

namespace ui {
namespace {

// Each tick flips the caret once, so a full on and off cycle takes one second.
constexpr int kCaretBlinkMs = 500;
// Only the red, green and blue bytes reach Pango in PaintText; the alpha byte is not used.
constexpr Color kSelectionColor = 0xFF3399FF;

// A value that does not read as a boolean leaves the setting as it was, instead of switching it
// off.
void SetTriState(const std::u16string& value, bool* setting) {
  if (const auto read = ReadTriStateBool(value)) *setting = *read;
}

}  // namespace

RichEdit::RichEdit()
    : normal_text_color_(GlobalManager::GetDefaultTextColor()),
      disabled_text_color_(GlobalManager::GetDefaultDisabledTextColor()) {
  SetCursor(CursorType::kIBeam);
}

// The scroll attributes of scrollable boxes do not apply to text input: the
// chain goes on at Box. Every text input attribute repaints.
const AttributeTable<RichEdit>& RichEdit::Attributes() {
  static const AttributeTable<RichEdit> table = [] {
    AttributeTable<RichEdit> t(Box::Attributes());
    using Value = const std::u16string&;
    t.AfterEach([](RichEdit& c) { c.Invalidate(); });
    t.Add(u"text", [](RichEdit& c, Value v) { c.SetText(v); });
    // The id is looked up once, when the attribute is applied; prompttextid below keeps the id and
    // looks it up on each read.
    t.Add(u"textid", [](RichEdit& c, Value v) { c.SetText(GlobalManager::GetText(v)); });
    t.Add(u"font", [](RichEdit& c, Value v) { c.font_id_ = v; });
    t.Add(u"multiline", [](RichEdit& c, Value v) { SetTriState(v, &c.model_.multi_line); });
    t.Add(u"readonly", [](RichEdit& c, Value v) { SetTriState(v, &c.model_.read_only); });
    t.Add(u"password", [](RichEdit& c, Value v) { SetTriState(v, &c.password_); });
    t.Add(u"number", [](RichEdit& c, Value v) { SetTriState(v, &c.model_.number_only); });
    t.Add(u"autovscroll", [](RichEdit& c, Value v) { SetTriState(v, &c.auto_vscroll_); });
    t.Add(u"autohscroll", [](RichEdit& c, Value v) { SetTriState(v, &c.auto_hscroll_); });
    // A wanted bar stays visible, disabled while there is nothing to scroll.
    t.Add(u"vscrollbar", [](RichEdit& c, Value v) {
      c.keep_disabled_bars_ = true;
      // EnableScrollBar sets both bars in one call, so the present state of the other bar is
      // passed along to keep it.
      c.EnableScrollBar(ReadBool(v), c.GetHorizontalScrollBar() != nullptr);
    });
    t.Add(u"hscrollbar", [](RichEdit& c, Value v) {
      c.keep_disabled_bars_ = true;
      c.EnableScrollBar(c.GetVerticalScrollBar() != nullptr, ReadBool(v));
    });
    t.Add(u"align", [](RichEdit& c, Value v) { c.ApplyAlignWords(v); });
    // Colours are stored as strings and go through ResolveColor only when painting.
    t.Add(u"normaltextcolor", [](RichEdit& c, Value v) { c.normal_text_color_ = v; });
    t.Add(u"disabledtextcolor", [](RichEdit& c, Value v) { c.disabled_text_color_ = v; });
    t.Add(u"caretcolor", [](RichEdit& c, Value v) { c.caret_color_ = v; });
    // Only the exact word "true" has an effect; other values leave the mode unchanged.
    t.Add(u"promptmode", [](RichEdit& c, Value v) {
      if (v == u"true") c.prompt_mode_ = true;
    });
    t.Add(u"prompttext", [](RichEdit& c, Value v) { c.prompt_text_ = v; });
    t.Add(u"prompttextid", [](RichEdit& c, Value v) { c.prompt_text_id_ = v; });
    t.Add(u"promptcolor", [](RichEdit& c, Value v) { c.prompt_color_ = v; });
    t.Add(u"focusedimage", [](RichEdit& c, Value v) { c.focused_image_.SetDescription(v); });
    t.Add(u"wanttab", [](RichEdit& c, Value v) { c.want_tab_ = ReadBool(v); });
    t.Add(u"wantreturnmsg", [](RichEdit& c, Value v) { c.want_return_msg_ = ReadBool(v); });
    t.Add(u"returnmsgwantctrl", [](RichEdit& c, Value v) { c.return_msg_want_ctrl_ = ReadBool(v); });
    t.Add(u"rich", [](RichEdit& c, Value v) { c.rich_ = ReadBool(v); });
    return t;
  }();
  return table;
}

// Searches for words anywhere in the value, so separators do not matter. An axis without a word
// keeps its alignment, and when two words name the same axis the later test wins: "left right"
// ends as right. A bare "center" matches neither "hcenter" nor "vcenter".
void RichEdit::ApplyAlignWords(std::u16string_view value) {
  const auto has = [value](std::u16string_view word) { return value.find(word) != std::u16string_view::npos; };
  if (has(u"left")) hor_align_ = HorAlign::kLeft;
  if (has(u"hcenter")) hor_align_ = HorAlign::kCenter;
  if (has(u"right")) hor_align_ = HorAlign::kRight;
  if (has(u"top")) ver_align_ = VerAlign::kTop;
  if (has(u"vcenter")) ver_align_ = VerAlign::kCenter;
  if (has(u"bottom")) ver_align_ = VerAlign::kBottom;
}

// Raises kTextChange even when the new text equals the old one, unlike the editing methods, which
// report only what the model accepted.
void RichEdit::SetText(const std::u16string& text) {
  model_.SetText(text);
  text_scroll_ = {};
  Arrange();
  // Comes after Arrange, so that the box's position is reset against the scroll range of the new
  // text.
  SetScrollPos(Point{});
  Invalidate();
  NeedParentArrange();
  RaiseEvent(EventType::kTextChange);
}

// A literal prompt text wins over the id, which is used only when the literal is empty.
std::u16string RichEdit::GetPromptText() const {
  if (!prompt_mode_) return {};
  return prompt_text_.empty() ? GlobalManager::GetText(prompt_text_id_) : prompt_text_;
}

std::u16string RichEdit::DisplayText() const { return model_.DisplayText(password_ ? kPasswordMask : 0); }

TextStyle RichEdit::Style() const {
  TextStyle style;
  style.hor_align = hor_align_;
  style.ver_align = ver_align_;
  // Text that does not fit is scrolled, so it must be laid out whole; an ellipsis would hide
  // characters the caret can reach.
  style.end_ellipsis = false;
  style.single_line = !model_.multi_line;
  return style;
}

Rect RichEdit::TextRect() const {
  Rect area = GetViewRect();
  area.Deflate(GetLayout()->GetPadding());
  return area;
}

// Multi-line text wraps at the width of the text area. A single line gets -1, no limit, because it
// scrolls sideways.
PangoLayoutPtr RichEdit::BuildLayout(cairo_t* cr, const std::u16string& text) const {
  return render::MakeTextLayout(cr, text, GlobalManager::GetFont(font_id_), Style(),
                                model_.multi_line ? TextRect().Width() : -1);
}

// Aligns only text smaller than the area; larger text starts at the top left and is moved by
// scrolling alone. In an area 200 wide, a line of 120 starts 40 pixels in when centred and 80 when
// right-aligned.
Point RichEdit::LayoutOrigin(PangoLayout* layout) const {
  const Rect area = TextRect();
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  Point origin{area.left, area.top};
  // Multi-line text is skipped here because its layout has a width and aligns the lines itself;
  // shifting it again would align it twice.
  if (!model_.multi_line && width < area.Width()) {
    if (hor_align_ == HorAlign::kCenter) origin.x += (area.Width() - width) / 2;
    if (hor_align_ == HorAlign::kRight) origin.x += area.Width() - width;
  }
  if (height < area.Height()) {
    if (ver_align_ == VerAlign::kCenter) origin.y += (area.Height() - height) / 2;
    if (ver_align_ == VerAlign::kBottom) origin.y += area.Height() - height;
  }
  const Point scroll = TextScroll();
  origin.x -= scroll.x;
  origin.y -= scroll.y;
  return origin;
}

Point RichEdit::TextScroll() const {
  return model_.multi_line ? Point{text_scroll_.x, GetScrollPos().y} : text_scroll_;
}

// Takes the larger of child controls and text on each axis, so that the scroll range covers both.
Size RichEdit::EstimateScrolledContent(const std::vector<Control*>& items, Size view) {
  const Size children = ScrollableBox::EstimateScrolledContent(items, view);
  if (!model_.multi_line) return children;
  const Size text = EstimateContentSize(view);
  return Size{std::max(children.cx, text.cx), std::max(children.cy, text.cy)};
}

Size RichEdit::EstimateContentSize(Size available) {
  const Rect& padding = GetLayout()->GetPadding();
  // Kept at 1 or more, since a width of 0 or less would mean unlimited and the text would stop
  // wrapping.
  const int width = std::max(1, available.cx - padding.left - padding.right);
  PangoLayoutPtr layout = render::MakeTextLayout(nullptr, DisplayText(), GlobalManager::GetFont(font_id_), Style(),
                                                 model_.multi_line ? width : -1);
  int w = 0;
  int h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  return Size{w + padding.left + padding.right, h + padding.top + padding.bottom};
}

// The index is found in the display text but used as a model position, so a masked text must keep
// the same UTF-16 indices as the real one.
size_t RichEdit::IndexAtPoint(Point point) {
  const std::u16string text = DisplayText();
  PangoLayoutPtr layout = BuildLayout(nullptr, text);
  const Point origin = LayoutOrigin(layout.get());
  int index = 0;
  int trailing = 0;
  // Pango wants layout units, 1024 to a pixel. The 64-bit product is saturated to int, so that a
  // far-off point cannot wrap round to the opposite side.
  pango_layout_xy_to_index(layout.get(), SaturatedInt((int64_t{point.x} - origin.x) * PANGO_SCALE),
                           SaturatedInt((int64_t{point.y} - origin.y) * PANGO_SCALE), &index, &trailing);
  size_t pos = render::Utf8ToUtf16Index(text, index);
  // |trailing| counts characters, not UTF-16 units, and is above 0 when the point lies on the far
  // half of a cluster. A high surrogate therefore advances by 2. The final min covers a lone high
  // surrogate at the end of the text, where that step would pass the end.
  for (int i = 0; i < trailing && pos < text.size(); ++i) {
    pos += (text[pos] >= 0xD800 && text[pos] <= 0xDBFF) ? 2 : 1;
  }
  return std::min(pos, text.size());
}

Rect RichEdit::CaretRect() {
  const std::u16string text = DisplayText();
  PangoLayoutPtr layout = BuildLayout(nullptr, text);
  const Point origin = LayoutOrigin(layout.get());
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout.get(), render::Utf16ToUtf8Index(text, model_.caret()), &strong, nullptr);
  const int x = origin.x + PANGO_PIXELS(strong.x);
  const int y = origin.y + PANGO_PIXELS(strong.y);
  // One pixel wide and at least one high, so the caret never becomes an empty rectangle.
  return Rect{x, y, x + 1, y + std::max(1, PANGO_PIXELS(strong.height))};
}

void RichEdit::OnCaretMoved() {
  // Scroll the text just enough to keep the caret inside.
  const Rect area = TextRect();
  const Rect caret = CaretRect();
  // With an area from 10 to 110 and a caret at 115 to 116, the horizontal scroll grows by 6, which
  // puts the caret's right edge exactly on 110. A caret already inside changes nothing.
  Point scroll = TextScroll();
  if (caret.right > area.right) scroll.x += caret.right - area.right;
  if (caret.left < area.left) scroll.x -= area.left - caret.left;
  if (caret.bottom > area.bottom) scroll.y += caret.bottom - area.bottom;
  if (caret.top < area.top) scroll.y -= area.top - caret.top;
  text_scroll_.x = std::max(0, scroll.x);
  if (model_.multi_line) {
    SetScrollPos(Point{GetScrollPos().x, scroll.y});
  } else {
    text_scroll_.y = std::max(0, scroll.y);
  }
  // The rectangle is computed again because the scrolling above has moved the caret since |caret|
  // was taken.
  if (GetHost()) GetHost()->SetImeCaretRect(CaretRect());
  SetCaretVisible(true);
}

void RichEdit::OnTextChanged() {
  // The scroll range follows the new text before the caret is kept in view.
  Arrange();
  OnCaretMoved();
  // The event goes out last, so its handlers find the scroll position and caret already matching
  // the new text.
  NeedParentArrange();
  RaiseEvent(EventType::kTextChange);
}

// When the model refuses the text, nothing is arranged and no event is raised.
bool RichEdit::ReplaceSelection(const std::u16string& text) {
  if (!model_.Insert(text)) return false;
  OnTextChanged();
  return true;
}

void RichEdit::Copy() {
  // A password never leaves the input.
  if (password_ || !model_.HasSelection() || !GetHost()) return;
  GetHost()->SetClipboardText(model_.SelectedText());
}

bool RichEdit::Cut() {
  if (password_ || model_.read_only || !model_.HasSelection()) return false;
  // Must precede CutSelection, which removes the very text to be copied.
  Copy();
  model_.CutSelection();
  OnTextChanged();
  return true;
}

// Uses the same path as typing, so the model's Insert can refuse clipboard text just as it can
// refuse a key.
bool RichEdit::Paste() {
  if (!GetHost()) return false;
  return ReplaceSelection(GetHost()->GetClipboardText());
}

// Only the sign of |lines| counts: the caret moves one line, by hit testing a point one pixel
// below or above it at the same x. Pango clamps a point outside the layout to the nearest line, so
// on the first or last line the caret stays on that line.
void RichEdit::MoveVertically(int lines, bool extend) {
  const Rect caret = CaretRect();
  const int y = lines > 0 ? caret.bottom + 1 : caret.top - 1;
  model_.SetCaret(IndexAtPoint(Point{caret.left, y}), extend);
  OnCaretMoved();
}

void RichEdit::HandleKey(const EventArgs& args) {
  const bool ctrl = (args.modifiers & modifiers::kControl) != 0;
  const bool shift = (args.modifiers & modifiers::kShift) != 0;
  bool changed = false;
  switch (args.key) {
    case keys::kReturn:
      // With return_msg_want_ctrl_ off, plain Enter raises kReturn and Ctrl+Enter falls through to
      // the line break; with it on, the two swap. The break itself needs multi-line mode.
      if (want_return_msg_ && ctrl == return_msg_want_ctrl_) {
        RaiseEvent(EventType::kReturn);
        return;
      }
      if (model_.multi_line) ReplaceSelection(u"\n");
      return;
    case keys::kTab:
      if (want_tab_) {
        ReplaceSelection(u"\t");
      } else {
        RaiseEvent(EventType::kTab);
      }
      return;
    case keys::kBack:
      changed = model_.DeleteBackward();
      break;
    // Shift+Delete cuts, and Cut does its own updating, so this path must not reach the shared
    // ending below.
    case keys::kDelete:
      if (shift) {
        Cut();
        return;
      }
      changed = model_.DeleteForward();
      break;
    case keys::kLeft:
      ctrl ? model_.MoveWordLeft(shift) : model_.MoveLeft(shift);
      break;
    case keys::kRight:
      ctrl ? model_.MoveWordRight(shift) : model_.MoveRight(shift);
      break;
    case keys::kHome:
      ctrl ? model_.SetCaret(0, shift) : model_.MoveLineStart(shift);
      break;
    case keys::kEnd:
      ctrl ? model_.SetCaret(model_.text().size(), shift) : model_.MoveLineEnd(shift);
      break;
    case keys::kUp:
    case keys::kDown:
      MoveVertically(args.key == keys::kUp ? -1 : 1, shift);
      return;
    case keys::kInsert:
      if (ctrl) Copy();
      if (shift) Paste();
      return;
    case 'A':
      if (ctrl) model_.SelectAll();
      break;
    // The clipboard keys return directly: copying moves no caret, while Cut and Paste already
    // update the view and raise the event.
    case 'C':
      if (ctrl) Copy();
      return;
    case 'X':
      if (ctrl) Cut();
      return;
    case 'V':
      if (ctrl) Paste();
      return;
    default:
      return;
  }
  // Navigation, and a deletion that removed nothing, end as a caret move, so neither reports a
  // text change.
  changed ? OnTextChanged() : OnCaretMoved();
}

void RichEdit::HandleEvent(const EventArgs& args) {
  // Event handlers run by the base class may destroy this control. The weak flag outlives it, so
  // after a base call it is tested before members are touched.
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  const bool input = IsEnabled();
  switch (args.type) {
    case EventType::kButtonDown:
      ScrollableBox::HandleEvent(args);
      if (alive.expired() || !input) return;
      // From here until the button is released, each mouse move extends the selection from the
      // anchor set by this press.
      selecting_ = true;
      model_.SetCaret(IndexAtPoint(args.mouse), (args.modifiers & modifiers::kShift) != 0);
      OnCaretMoved();
      return;
    case EventType::kDoubleClick:
      ScrollableBox::HandleEvent(args);
      if (alive.expired() || !input) return;
      model_.SelectWordAt(IndexAtPoint(args.mouse));
      OnCaretMoved();
      return;
    case EventType::kMouseMove:
      if (selecting_) {
        model_.SetCaret(IndexAtPoint(args.mouse), true);
        OnCaretMoved();
      }
      break;
    case EventType::kButtonUp:
      selecting_ = false;
      break;
    case EventType::kSetFocus:
    case EventType::kKillFocus:
      ScrollableBox::HandleEvent(args);
      if (!alive.expired()) SetCaretVisible(args.type == EventType::kSetFocus);
      return;
    // Only the first unit of the text is tested for being a control character, so a longer string
    // from the input method goes in whole.
    case EventType::kChar:
      ScrollableBox::HandleEvent(args);
      if (alive.expired() || !input) return;
      // Control characters arrive as key presses (Enter, Tab, Backspace).
      if (!args.text.empty() && args.text[0] >= u' ' && args.text[0] != 0x7F) ReplaceSelection(args.text);
      return;
    case EventType::kKeyDown:
      ScrollableBox::HandleEvent(args);
      if (!alive.expired() && input) HandleKey(args);
      return;
    default:
      break;
  }
  ScrollableBox::HandleEvent(args);
}

// Moving the caret calls this to show it at once, whatever the blink phase. The timer is stopped
// only on loss of focus; hiding the caret while focused leaves it running.
void RichEdit::SetCaretVisible(bool visible) {
  caret_visible_ = visible && IsFocused();
  if (GetHost()) {
    if (caret_visible_) {
      GetHost()->SetTimer(this, kCaretTimerId, kCaretBlinkMs);
    } else if (!IsFocused()) {
      GetHost()->KillTimer(this, kCaretTimerId);
    }
  }
  Invalidate();
}

void RichEdit::OnTimer(int timer_id) {
  if (timer_id != kCaretTimerId) {
    ScrollableBox::OnTimer(timer_id);
    return;
  }
  // Without focus the result is false whatever the phase, so a late tick cannot bring the caret
  // back.
  caret_visible_ = !caret_visible_ && IsFocused();
  Invalidate();
}

// A single line reports the wheel as unused without asking the base class, as its text has no
// vertical box scrolling.
bool RichEdit::ScrollByWheel(const EventArgs& args) {
  return model_.multi_line && ScrollableBox::ScrollByWheel(args);
}

void RichEdit::PaintStateImage(cairo_t* cr) {
  ScrollableBox::PaintStateImage(cr);
  if (IsFocused()) DrawImage(cr, focused_image_);
}

void RichEdit::PaintText(cairo_t* cr) {
  const Rect area = TextRect();
  if (area.IsEmpty()) return;
  const std::u16string text = DisplayText();
  const Font* font = GlobalManager::GetFont(font_id_);
  // Empty text shows the prompt, drawn at the aligned place without any scroll offset; the caret
  // is still painted over it below.
  if (text.empty()) {
    const std::u16string prompt = GetPromptText();
    if (!prompt.empty()) render::DrawText(cr, area, prompt, font, GlobalManager::ResolveColor(prompt_color_), Style());
  } else {
    PangoLayoutPtr layout = BuildLayout(cr, text);
    if (model_.HasSelection()) {
      PangoAttrList* attrs = pango_attr_list_new();
      // Widens 8 bits to Pango's 16 so that full intensity stays full: 0xFF * 257 is 0xFFFF, and
      // 0x33 becomes 0x3333.
      const auto channel = [](Color c, int shift) { return static_cast<guint16>(((c >> shift) & 0xFF) * 257); };
      PangoAttribute* background = pango_attr_background_new(channel(kSelectionColor, 16), channel(kSelectionColor, 8),
                                                             channel(kSelectionColor, 0));
      PangoAttribute* foreground = pango_attr_foreground_new(0xFFFF, 0xFFFF, 0xFFFF);
      for (PangoAttribute* attr : {background, foreground}) {
        // Pango attributes count UTF-8 bytes, whereas the model's selection counts UTF-16 units.
        attr->start_index = render::Utf16ToUtf8Index(text, model_.SelectionStart());
        attr->end_index = render::Utf16ToUtf8Index(text, model_.SelectionEnd());
        // The list takes ownership of the attribute, so only the list is released, once the layout
        // holds its own reference.
        pango_attr_list_insert(attrs, attr);
      }
      pango_layout_set_attributes(layout.get(), attrs);
      pango_attr_list_unref(attrs);
    }
    const Point origin = LayoutOrigin(layout.get());
    cairo_save(cr);
    // Scrolled text extends beyond the area, so it is clipped to keep it off the padding and the
    // bars.
    cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
    cairo_clip(cr);
    render::SetSourceColor(cr, GlobalManager::ResolveColor(IsEnabled() ? normal_text_color_ : disabled_text_color_));
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
  }
  if (IsFocused() && caret_visible_) {
    const std::u16string& caret_color = caret_color_.empty() ? normal_text_color_ : caret_color_;
    // The clip is already gone at this point, so the caret is cut to the area by intersection.
    render::FillRect(cr, CaretRect().Intersect(area), GlobalManager::ResolveColor(caret_color));
  }
}

}  // namespace ui
