// The text input's editing model and its keyboard and clipboard handling.
#include <gtest/gtest.h>

#include "skin/controls/FakeHost.h"
#include "skin/controls/RichEdit.h"
#include "skin/controls/ScrollBar.h"
#include "skin/controls/TextEditModel.h"

namespace ui {
namespace {

using testing::Char;
using testing::FakeHost;
using testing::Key;
using testing::Mouse;

TEST(TextEditModelTest, InsertFollowsTheInputRules) {
  struct Case {
    const char* what;
    bool number_only;
    bool multi_line;
    bool read_only;
    // Counted in UTF-16 units, not in characters.
    size_t limit;
    std::u16string start;
    std::u16string typed;
    std::u16string expected;
  };
  // Digit filtering drops single characters and keeps the rest, so "2a3-" still adds 23. The pair
  // in the last case needs two units where only one is free (3 + 2 > 4), and half a pair would be
  // invalid text, so nothing is added.
  const Case cases[] = {
      {"plain", false, true, false, 100, u"ab", u"cd", u"abcd"},
      {"digits only", true, true, false, 100, u"1", u"2a3-", u"123"},
      {"no digit at all", true, true, false, 100, u"1", u"abc", u"1"},
      {"single line keeps the first line", false, false, false, 100, u"", u"one\r\ntwo", u"one"},
      {"multi line drops carriage returns", false, true, false, 100, u"", u"a\r\nb", u"a\nb"},
      {"read only", false, true, true, 100, u"x", u"y", u"x"},
      {"limit cuts the input", false, true, false, 5, u"abc", u"defg", u"abcde"},
      {"limit never splits a pair", false, true, false, 4, u"abc", u"\U0001F600", u"abc"},
  };
  for (const Case& c : cases) {
    TextEditModel model;
    // The text goes in before the rules are set, so the rules act on Insert alone. It also leaves
    // the caret at the end, which is why typed text is appended.
    model.SetText(c.start);
    model.number_only = c.number_only;
    model.multi_line = c.multi_line;
    model.read_only = c.read_only;
    model.limit = c.limit;
    model.Insert(c.typed);
    EXPECT_EQ(model.text(), c.expected) << c.what;
  }
}

TEST(TextEditModelTest, DefaultLimitIs32767AndSetTextIsCut) {
  TextEditModel model;
  model.SetText(std::u16string(40000, u'x'));
  EXPECT_EQ(model.text().size(), 32767u);
  // A full model refuses input and reports that nothing changed.
  EXPECT_FALSE(model.Insert(u"y"));
  model.SetCaret(10);
  // Passing true keeps the anchor at 10 and selects up to 20. The selection is removed before the
  // room is counted: 32767 - 10 leaves 32757, so ten characters fit.
  model.SetCaret(20, true);
  // Replacing ten characters leaves room for ten: the eleventh is dropped.
  EXPECT_TRUE(model.Insert(u"0123456789A"));
  EXPECT_EQ(model.text().size(), 32767u);
  // The eleventh character read back is an original x, so the text after the selection was kept
  // and not cut to make room.
  EXPECT_EQ(model.text().substr(10, 11), u"0123456789x");
}

TEST(TextEditModelTest, CaretMovesSelectsAndDeletesByCharacter) {
  TextEditModel model;
  // The emoji takes two units, so b is at index 3 and the caret must not stop at 2.
  model.SetText(u"a\U0001F600b word");
  model.SetCaret(1);
  model.MoveRight(false);
  EXPECT_EQ(model.caret(), 3u);  // over the whole surrogate pair
  // Both units go in one step, which leaves the caret at 1, after the a.
  model.DeleteBackward();
  EXPECT_EQ(model.text(), u"ab word");
  // Goes from 1 past the space to the start of "word" at 3. The caret is moved without selecting,
  // so the next call selects from there to the end of the line.
  model.MoveWordRight(false);
  model.MoveLineEnd(true);
  EXPECT_EQ(model.SelectedText(), u"word");
  EXPECT_EQ(model.CutSelection(), u"word");
  EXPECT_EQ(model.text(), u"ab ");
  model.SelectAll();
  // With a selection the delete removes just that, whatever its direction.
  model.DeleteForward();
  EXPECT_EQ(model.text(), u"");
  EXPECT_EQ(model.DisplayText(u'*'), u"");
}

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalManager::Startup(u"", u"", u"");
    edit_.SetHost(&host_);
    edit_.SetPos(Rect{0, 0, 200, 30});
    // The handler has to return a bool; the comparison lets one expression count the event and
    // yield true.
    edit_.AttachEvent(EventType::kTextChange, [this](const EventArgs&) { return ++changes_ > 0; });
  }
  // Detaches the edit while both objects still exist, so the edit does not go on pointing at a
  // host that is being destroyed.
  void TearDown() override { edit_.SetHost(nullptr); }

  FakeHost host_;
  RichEdit edit_;
  int changes_ = 0;
};

TEST_F(RichEditTest, TypingClipboardAndPassword) {
  edit_.SetFocus();
  EXPECT_EQ(host_.focus, &edit_);
  EXPECT_TRUE(host_.timers.count({&edit_, Control::kCaretTimerId}));
  edit_.HandleEvent(Char(u"hello"));
  edit_.HandleEvent(Char(u"\x01"));  // control characters are not text
  edit_.HandleEvent(Key(keys::kBack));
  EXPECT_EQ(edit_.GetText(), u"hell");
  // One change for the whole typed string and one for the backspace. The rejected control
  // character raises none.
  EXPECT_EQ(changes_, 2);
  edit_.HandleEvent(Key('A', modifiers::kControl));
  edit_.HandleEvent(Key('C', modifiers::kControl));
  EXPECT_EQ(host_.clipboard, u"hell");
  // Drops the selection left by Ctrl+A; otherwise the paste would replace "hell" with itself
  // instead of appending it.
  edit_.HandleEvent(Key(keys::kEnd));
  edit_.HandleEvent(Key('V', modifiers::kControl));
  EXPECT_EQ(edit_.GetText(), u"hellhell");

  // A password shows masks and never reaches the clipboard.
  edit_.SetAttribute(u"password", u"true");
  EXPECT_EQ(edit_.DisplayText(), std::u16string(8, RichEdit::kPasswordMask));
  // The earlier copy is still on the clipboard and would hide whether Ctrl+X wrote anything.
  host_.clipboard.clear();
  edit_.HandleEvent(Key('A', modifiers::kControl));
  edit_.HandleEvent(Key('X', modifiers::kControl));
  EXPECT_EQ(host_.clipboard, u"");
  // Cutting is refused as a whole: the text is not deleted either, since it could not be pasted
  // back.
  EXPECT_EQ(edit_.GetText(), u"hellhell");
}

TEST_F(RichEditTest, TriStateSettingsChangeOnlyForTrueOrFalse) {
  edit_.SetAttribute(u"readonly", u"true");
  // Any other word leaves the setting as it was, and the match is exact: "yes" does not clear the
  // read-only state, and "TRUE" below does not switch number mode on.
  edit_.SetAttribute(u"readonly", u"yes");
  EXPECT_TRUE(edit_.IsReadOnly());
  edit_.HandleEvent(Char(u"x"));
  EXPECT_EQ(edit_.GetText(), u"");
  edit_.SetAttribute(u"readonly", u"false");
  EXPECT_FALSE(edit_.IsReadOnly());
  edit_.SetAttribute(u"number", u"TRUE");
  EXPECT_FALSE(edit_.IsNumberOnly());
  edit_.SetAttribute(u"number", u"true");
  edit_.HandleEvent(Char(u"4x2"));
  EXPECT_EQ(edit_.GetText(), u"42");
}

TEST_F(RichEditTest, ReturnAndTabHandling) {
  int returns = 0;
  int tabs = 0;
  edit_.AttachEvent(EventType::kReturn, [&](const EventArgs&) { return ++returns > 0; });
  edit_.AttachEvent(EventType::kTab, [&](const EventArgs&) { return ++tabs > 0; });
  edit_.HandleEvent(Key(keys::kReturn));
  edit_.HandleEvent(Key(keys::kTab));
  // With the default settings both keys are text.
  EXPECT_EQ(edit_.GetText(), u"\n\t");

  // From here plain Return raises its event instead of adding a break, and Tab does the same once
  // it is not wanted as text.
  edit_.SetAttribute(u"wantreturnmsg", u"true");
  edit_.SetAttribute(u"wanttab", u"false");
  edit_.HandleEvent(Key(keys::kReturn));
  edit_.HandleEvent(Key(keys::kReturn, modifiers::kControl));  // Ctrl not wanted: a line break
  edit_.HandleEvent(Key(keys::kTab));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(edit_.GetText(), u"\n\t\n");

  // A single-line edit takes no line break, and the message now needs Ctrl, so plain Return does
  // nothing at all. The breaks already in the text stay.
  edit_.SetAttribute(u"multiline", u"false");
  edit_.SetAttribute(u"returnmsgwantctrl", u"true");
  edit_.HandleEvent(Key(keys::kReturn));
  EXPECT_EQ(edit_.GetText(), u"\n\t\n");
  EXPECT_EQ(returns, 1);
}

TEST_F(RichEditTest, PromptAndNaturalHeight) {
  edit_.SetAttribute(u"prompttext", u"type here");
  // The prompt needs both its text and promptmode, and only the exact word "true" turns the mode
  // on.
  EXPECT_EQ(edit_.GetPromptText(), u"");
  edit_.SetAttribute(u"promptmode", u"yes");
  EXPECT_EQ(edit_.GetPromptText(), u"");
  edit_.SetAttribute(u"promptmode", u"true");
  EXPECT_EQ(edit_.GetPromptText(), u"type here");

  edit_.SetAttribute(u"height", u"auto");
  // Measured while the edit is empty, so an empty text still has the height of one line.
  const int one_line = edit_.EstimateSize(Size{200, 500}).cy;
  EXPECT_GT(one_line, 5);
  edit_.SetText(u"one\ntwo\nthree");
  // The 3 pixels of slack allow one pixel of rounding for each line.
  EXPECT_GE(edit_.EstimateSize(Size{200, 500}).cy, 3 * one_line - 3);
}

TEST_F(RichEditTest, ClickPlacesTheCaret) {
  edit_.SetText(u"abcdefgh");
  edit_.HandleEvent(testing::Mouse(EventType::kButtonDown, 0, 10));
  // Ends the first press, so that the next one starts afresh and not as a drag.
  edit_.HandleEvent(testing::Mouse(EventType::kButtonUp, 0, 10));
  EXPECT_EQ(edit_.model().caret(), 0u);
  EXPECT_EQ(host_.focus, &edit_);
  // The point lies beyond the end of the text, so the caret goes to the last position, 8. The
  // button is not released here, which makes the next move a drag back to 0 that selects
  // everything.
  edit_.HandleEvent(testing::Mouse(EventType::kButtonDown, 199, 10));
  EXPECT_EQ(edit_.model().caret(), 8u);
  edit_.HandleEvent(testing::Mouse(EventType::kMouseMove, 0, 10));
  EXPECT_EQ(edit_.model().SelectedText(), u"abcdefgh");
  // The caret follows the moving end of the selection, not the anchor.
  EXPECT_LT(edit_.CaretRect().left, 5);
}

TEST_F(RichEditTest, VerticalBarFollowsTheTextOfAMultiLineEdit) {
  edit_.ApplyAttributeList(u"multiline=\"true\" vscrollbar=\"true\"");
  edit_.SetPos(Rect{0, 0, 200, 60});
  ScrollBar* bar = edit_.GetVerticalScrollBar();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->IsEnabled());  // nothing to scroll yet
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"line\n";
  edit_.SetText(text);
  const int text_height = edit_.EstimateContentSize(Size{200, 60}).cy;
  // Ensures a range above 60, so the page step tested below is not cut short at the end.
  ASSERT_GT(text_height, 120);
  EXPECT_EQ(bar->GetScrollRange(), text_height - 60);
  EXPECT_TRUE(bar->IsEnabled());
  // Brings the view back to the top, so that caret_top is measured at scroll position 0 and later
  // positions can be compared with it.
  edit_.HandleEvent(Key(keys::kHome, modifiers::kControl));
  const int caret_top = edit_.CaretRect().top;

  // A click on the track below the thumb pages down: the text follows.
  bar->HandleEvent(Mouse(EventType::kButtonDown, 195, 45));
  bar->HandleEvent(Mouse(EventType::kButtonUp, 195, 45));
  // A page is the height of the view, 60. Bar, edit and caret have to move by the same amount; the
  // caret keeps its place in the text and may leave the view.
  EXPECT_EQ(bar->GetScrollPos(), 60);
  EXPECT_EQ(edit_.GetScrollPos().y, 60);
  EXPECT_EQ(edit_.CaretRect().top, caret_top - 60);

  // The wheel and the caret move the bar.
  EventArgs wheel = Mouse(EventType::kScrollWheel, 50, 30);
  // A negative delta scrolls down; 120 is one notch of the wheel, which moves one scroll unit.
  wheel.wheel_delta = -120;
  edit_.HandleEvent(wheel);
  EXPECT_EQ(bar->GetScrollPos(), 60 + edit_.GetVerticalScrollUnit());
  edit_.HandleEvent(Key(keys::kEnd, modifiers::kControl));
  // Moving the caret to the end scrolls it into view. Together with the next check this shows that
  // the bar reaches its limit just as the last line fits in the 60 pixels.
  EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange());
  EXPECT_LE(edit_.CaretRect().bottom, 60);
  edit_.HandleEvent(Key(keys::kHome, modifiers::kControl));
  EXPECT_EQ(bar->GetScrollPos(), 0);
  EXPECT_EQ(edit_.CaretRect().top, caret_top);
}

}  // namespace
}  // namespace ui
