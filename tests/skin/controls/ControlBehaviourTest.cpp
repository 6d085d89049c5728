// Attribute effects, events and the input behaviour of the control classes,
// driven headless through a fake window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "skin/controls/Button.h"
#include "skin/controls/CheckBox.h"
#include "skin/controls/CircleProgress.h"
#include "skin/controls/Combo.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/FakeHost.h"
#include "skin/controls/ListBox.h"
#include "skin/controls/Option.h"
#include "skin/controls/RichEdit.h"
#include "skin/controls/ScrollBar.h"
#include "skin/controls/Slider.h"
#include "skin/controls/TabBox.h"
#include "skin/controls/TreeView.h"

namespace ui {
namespace {

using testing::Click;
using testing::FakeHost;
using testing::Key;
using testing::Mouse;

class ControlBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override { GlobalManager::Startup(u"", u"", u""); }

  // Applies the attributes while the child has neither parent nor host, then gives the box
  // ownership. The returned pointer is good for as long as the box keeps the child.
  template <typename T>
  static T* AddTo(Box* box, std::unique_ptr<T> child, const std::u16string& attributes = {}) {
    child->ApplyAttributeList(attributes);
    T* raw = child.get();
    box->Add(std::move(child));
    return raw;
  }
};

TEST_F(ControlBehaviourTest, FactoryKnowsEveryClassOfTheControlTable) {
  // The flag tells whether AsBox must return a box, that is, whether the class can hold children.
  const std::pair<const char16_t*, bool> kClasses[] = {
      {u"Control", false}, {u"Label", false}, {u"Button", false}, {u"CheckBox", false},
      {u"Option", false}, {u"Progress", false}, {u"Slider", false}, {u"CircleProgress", false},
      {u"ScrollBar", false}, {u"Box", true}, {u"HBox", true}, {u"VBox", true}, {u"TileBox", true},
      {u"TabBox", true}, {u"ChildBox", true}, {u"Combo", true}, {u"LabelBox", true},
      {u"ButtonBox", true}, {u"CheckBoxBox", true}, {u"OptionBox", true},
      {u"ListContainerElement", true}, {u"TreeNode", true}, {u"RichEdit", true}, {u"ListBox", true},
      {u"HListBox", true}, {u"VListBox", true}, {u"TileListBox", true}, {u"VirtualListBox", true},
      {u"TreeView", true}};
  for (const auto& [name, container] : kClasses) {
    std::unique_ptr<Control> control = CreateControlByClass(name);
    ASSERT_TRUE(control) << testing::Utf8(name);
    EXPECT_EQ(control->GetClassName(), name);
    EXPECT_EQ(control->AsBox() != nullptr, container) << testing::Utf8(name);
  }
  // Names are matched with their case, so "label" finds nothing although "Label" does. A name the
  // factory does not know gives null, not a plain Control.
  EXPECT_FALSE(CreateControlByClass(u"label"));
  EXPECT_FALSE(CreateControlByClass(u"CefControl"));
}

// Each class owns its names and passes the rest to its base class; a name
// no class in the chain owns is reported unknown.
TEST_F(ControlBehaviourTest, AttributeNamesGoDownTheClassChain) {
  struct Case {
    const char16_t* element;
    const char16_t* attribute;
    bool owned;
  };
  // Several rows test both sides of a border between classes: mousechild belongs to ButtonBox but
  // not Button, itemsize to TileBox but not VBox, and thumbhotimage to Slider but not Progress.
  const Case kCases[] = {
      {u"Control", u"fadeinoutyfrombottom", true}, {u"Control", u"disabledcolor", true},
      {u"Control", u"forepushedimage", true},      {u"Control", u"normaltextcolor", false},
      {u"Label", u"hottextcolor", true},           {u"Label", u"selectedhotcolor", false},
      {u"CheckBox", u"selectedforehotimage", true}, {u"OptionBox", u"group", true},
      {u"TreeNode", u"group", true},               {u"TreeNode", u"childmargin", true},
      {u"ButtonBox", u"mousechild", true},         {u"Button", u"mousechild", false},
      {u"VBox", u"itemsize", false},               {u"TileBox", u"itemsize", true},
      {u"TileListBox", u"columns", true},          {u"Progress", u"thumbhotimage", false},
      {u"Slider", u"thumbhotimage", true},         {u"CircleProgress", u"hor", true},
      {u"ScrollBar", u"railpushedimage", true},    {u"ScrollBar", u"text", false},
      {u"Combo", u"disabledtextcolor", true},      {u"Combo", u"selected", false},
      {u"RichEdit", u"vscrollunit", false},        {u"RichEdit", u"padding", true},
      {u"TreeView", u"scrollselect", true},        {u"ListBox", u"indent", false},
      {u"TabBox", u"xmlfile", false},              {u"ChildBox", u"selectedid", false},
  };
  std::vector<std::u16string> unknown;
  Control::SetUnknownAttributeObserver(
      [&unknown](const Control&, const std::u16string& name) { unknown.push_back(name); });
  for (const Case& c : kCases) {
    // Cleared for each row, so that a name reported for an earlier row cannot count against this
    // one.
    unknown.clear();
    std::unique_ptr<Control> control = CreateControlByClass(c.element);
    ASSERT_TRUE(control);
    control->SetAttribute(c.attribute, u"");
    EXPECT_EQ(unknown.empty(), c.owned) << testing::Utf8(c.element) << " " << testing::Utf8(c.attribute);
  }
  // The observer is shared by all controls and refers to the local vector, so it must be gone
  // before the vector is.
  Control::SetUnknownAttributeObserver(nullptr);
}

TEST_F(ControlBehaviourTest, AttributeValuesFollowTheReadingRules) {
  Control control;
  control.SetAttribute(u"width", u"40");
  // A negative width is ignored and leaves the 40 in place, whereas 0 is taken as a real width.
  control.SetAttribute(u"width", u"-5");
  EXPECT_EQ(control.GetFixedWidth(), 40);
  control.SetAttribute(u"width", u"0");
  EXPECT_EQ(control.GetFixedWidth(), 0);
  control.SetAttribute(u"width", u"auto");
  EXPECT_EQ(control.GetFixedWidth(), Control::kAuto);

  // Only the lower-case word counts as true: "TRUE" is read as false and disables the control.
  control.SetAttribute(u"enabled", u"TRUE");
  EXPECT_FALSE(control.IsEnabled());
  // Giving nofocus at all takes the focus away, even with the value "false". The control is
  // enabled again first, so that being disabled cannot be the reason for the result.
  control.SetAttribute(u"nofocus", u"false");
  control.SetAttribute(u"enabled", u"true");
  EXPECT_FALSE(control.IsFocusable());

  // The common size and the four side sizes are kept apart. A left size of 5 gives {5, 0, 0, 0},
  // not {5, 2, 2, 2}, and setting the common size again puts the sides back to zero.
  control.SetAttribute(u"bordersize", u"2");
  control.SetAttribute(u"leftbordersize", u"5");
  EXPECT_EQ(control.GetBorderSizes(), (Rect{5, 0, 0, 0}));
  control.SetAttribute(u"bordersize", u"2");
  EXPECT_EQ(control.GetBorderSizes(), Rect{});
  EXPECT_EQ(control.GetBorderSize(), 2);

  // The tag <n> in the attribute stands for a line break.
  control.SetAttribute(u"tooltiptext", u"first<n>second");
  EXPECT_EQ(control.GetToolTipText(), u"first\nsecond");
  // A word that halign does not know leaves the control left-aligned, while an alpha above the
  // range is cut to 255 instead of being refused.
  control.SetAttribute(u"halign", u"middle");
  EXPECT_EQ(control.GetHorAlign(), HorAlign::kLeft);
  control.SetAttribute(u"alpha", u"300");
  EXPECT_EQ(control.GetAlpha(), 255);
  control.SetAttribute(u"unknownattribute", u"1");
}

TEST_F(ControlBehaviourTest, AlignWordsOfTextControls) {
  struct Case {
    const char16_t* value;
    HorAlign hor;
    VerAlign ver;
  };
  // "vcenter" centres in both directions and wins over a "left" or "right" beside it, while plain
  // "center" centres only horizontally. Without a vertical word the text stays at the top.
  const Case cases[] = {
      {u"right vcenter", HorAlign::kCenter, VerAlign::kCenter},
      {u"left vcenter", HorAlign::kCenter, VerAlign::kCenter},
      {u"bottom left", HorAlign::kLeft, VerAlign::kBottom},
      {u"right", HorAlign::kRight, VerAlign::kTop},
      {u"center", HorAlign::kCenter, VerAlign::kTop},
  };
  for (const Case& c : cases) {
    Label label;
    label.SetAttribute(u"align", c.value);
    EXPECT_EQ(label.label().style().hor_align, c.hor) << testing::Utf8(c.value);
    EXPECT_EQ(label.label().style().ver_align, c.ver) << testing::Utf8(c.value);
  }
  // Defaults differ by class: a Button centres its text and takes its width from its content,
  // while a LabelBox stretches.
  Button button;
  EXPECT_EQ(button.label().style().hor_align, HorAlign::kCenter);
  EXPECT_EQ(button.GetFixedWidth(), Control::kAuto);
  LabelBox box;
  EXPECT_EQ(box.GetFixedWidth(), Control::kStretch);
}

TEST_F(ControlBehaviourTest, ClassesApplyGlobalListsBeforeWindowLists) {
  FakeHost host;
  GlobalManager::AddClass(u"big", u"width=\"100\" height=\"50\"");
  host.classes[u"big"] = u"width=\"7\"";
  host.classes[u"named"] = u"name=\"from_window\" height=\"9\"";
  Control control;
  control.SetHost(&host);
  // Attributes apply in the order written, with the classes expanded where they stand. Height goes
  // from 1 to 50 (global "big") to 9 ("named"); width goes from 100 to the window's 7 and then to
  // 3, which comes after the class. The class "unknown" is in neither table and is skipped.
  control.ApplyAttributeList(u"height=\"1\" class=\"big named unknown\" width=\"3\"");
  EXPECT_EQ(control.GetFixedWidth(), 3);
  EXPECT_EQ(control.GetFixedHeight(), 9);
  EXPECT_EQ(control.GetName(), u"from_window");
  control.SetHost(nullptr);
}

TEST_F(ControlBehaviourTest, ClickRaisesToSubscribersAndBubblesToAncestors) {
  FakeHost host;
  VBox root;
  root.SetHost(&host);
  auto* inner = AddTo(&root, std::make_unique<HBox>());
  auto* button = AddTo(inner, std::make_unique<Button>(), u"name=\"btn\" width=\"50\" height=\"20\"");
  root.SetPos(Rect{0, 0, 100, 100});
  std::vector<std::string> seen;
  // The three handlers note their names in one list, so its contents show both who was called and
  // in which order.
  button->AttachEvent(EventType::kClick, [&](const EventArgs& args) {
    EXPECT_EQ(args.sender, button);
    seen.push_back("button");
    return true;
  });
  inner->AttachBubbledEvent(EventType::kClick, [&](const EventArgs&) {
    seen.push_back("inner");
    return true;
  });
  // Subscribed to all types, the root also hears of other events, so it has to pick out the clicks
  // itself.
  root.AttachBubbledEvent(EventType::kAll, [&](const EventArgs& args) {
    if (args.type == EventType::kClick) seen.push_back("root");
    return true;
  });
  button->HandleEvent(Mouse(EventType::kMouseEnter, 5, 5));
  EXPECT_EQ(button->GetState(), ControlState::kHot);
  // The press captures the mouse, so the button also gets a release that happens outside it. The
  // click is raised on the release, not here.
  button->HandleEvent(Mouse(EventType::kButtonDown, 5, 5));
  EXPECT_EQ(button->GetState(), ControlState::kPushed);
  EXPECT_EQ(host.capture, button);
  button->HandleEvent(Mouse(EventType::kButtonUp, 5, 5));
  EXPECT_EQ(host.capture, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"button", "inner", "root"}));

  // Released outside: no click. A subscriber answering false stops bubbling.
  seen.clear();
  button->HandleEvent(Mouse(EventType::kButtonDown, 5, 5));
  // The button is 50 by 20, so (90, 90) lies outside. The state falls back to normal and not to
  // hot, since the mouse is no longer over the button.
  button->HandleEvent(Mouse(EventType::kButtonUp, 90, 90));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(button->GetState(), ControlState::kNormal);
  // Added next to the first handler on inner, which still runs and notes its name; the false
  // answer keeps the event from going on to the root.
  inner->AttachBubbledEvent(EventType::kClick, [](const EventArgs&) { return false; });
  Click(button, 5, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"button", "inner"}));
  EXPECT_EQ(root.FindControlAt(Point{5, 5}), button);
  root.SetHost(nullptr);
}

TEST_F(ControlBehaviourTest, DisabledControlsIgnoreTheMouse) {
  Button button;
  button.SetPos(Rect{0, 0, 10, 10});
  int clicks = 0;
  // Counts the click and answers true in one expression, as the count is above 0 after the
  // increment.
  button.AttachEvent(EventType::kClick, [&](const EventArgs&) { return ++clicks > 0; });
  button.SetEnabled(false);
  Click(&button, 5, 5);
  EXPECT_EQ(clicks, 0);
  button.SetEnabled(true);
  Click(&button, 5, 5);
  // The Return key counts as a click too, which together with the mouse click before it makes two.
  button.HandleEvent(Key(keys::kReturn));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlBehaviourTest, EventReactionsApplyAttributesToTheirReceivers) {
  FakeHost host;
  VBox root;
  // FakeHost looks names up below this root and finds nothing without it. The trigger needs that
  // lookup, since "elsewhere" is not one of its descendants.
  host.root = &root;
  root.SetHost(&host);
  auto* panel = AddTo(&root, std::make_unique<VBox>(), u"name=\"panel\"");
  auto* trigger = AddTo(panel, std::make_unique<Button>(), u"name=\"trigger\"");
  auto* inside = AddTo(panel, std::make_unique<Label>(), u"name=\"target\"");
  auto* outside = AddTo(&root, std::make_unique<Label>(), u"name=\"elsewhere\"");
  trigger->AttachEventReaction(EventType::kMouseEnter, u"elsewhere", u"visible=\"false\"", false);
  // The last argument, true, makes the panel react to events that bubble up from below it: the
  // leave event is sent to the trigger, not to the panel.
  panel->AttachEventReaction(EventType::kMouseLeave, u"./target", u"text=\"left\" width=\"33\"", true);
  panel->AttachEventReaction(EventType::kMouseLeave, u"./elsewhere", u"visible=\"true\"", true);
  // A reaction to kNone must never run; the check of the outside label's text at the end would
  // show it.
  trigger->AttachEventReaction(EventType::kNone, u"elsewhere", u"text=\"never\"", false);

  trigger->HandleEvent(Mouse(EventType::kMouseEnter, 0, 0));
  EXPECT_FALSE(outside->IsVisible());
  trigger->HandleEvent(Mouse(EventType::kMouseLeave, 0, 0));
  EXPECT_EQ(inside->GetText(), u"left");
  EXPECT_EQ(inside->GetFixedWidth(), 33);
  // "./" looks only among the carrier's descendants.
  EXPECT_FALSE(outside->IsVisible());
  EXPECT_EQ(outside->GetText(), u"");
  root.SetHost(nullptr);
}

TEST_F(ControlBehaviourTest, CheckBoxTogglesAndOptionsClearTheirGroup) {
  FakeHost host;
  VBox root;
  root.SetHost(&host);
  auto* check = AddTo(&root, std::make_unique<CheckBox>(), u"width=\"10\" height=\"10\"");
  // The option is selected and given its group before it has a host, so it can join the host's
  // group only once it is added to the root.
  auto* a = AddTo(&root, std::make_unique<Option>(), u"group=\"g\" selected=\"true\" width=\"10\" height=\"10\"");
  auto* b = AddTo(&root, std::make_unique<OptionBox>(), u"group=\"g\" height=\"10\"");
  auto* other = AddTo(&root, std::make_unique<Option>(), u"group=\"h\" selected=\"true\"");
  root.SetPos(Rect{0, 0, 100, 100});
  std::vector<EventType> events;
  // Attached after the selection by attribute, so the list leaves that one out. It holds the
  // unselect caused by the click on b and then the select when a is chosen again.
  a->AttachEvent(EventType::kAll, [&](const EventArgs& args) {
    if (args.type == EventType::kSelect || args.type == EventType::kUnselect) events.push_back(args.type);
    return true;
  });

  Click(check, 5, 5);
  EXPECT_TRUE(check->IsSelected());
  Click(check, 5, 5);
  EXPECT_FALSE(check->IsSelected());

  // The first two controls take 10 pixels of height each, so b spans 20 to 30 and y 25 falls
  // inside it.
  Click(b, 5, 25);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(other->IsSelected());
  Click(b, 5, 25);  // a click never clears an option
  EXPECT_TRUE(b->IsSelected());
  // Selecting by attribute clears the rest of the group just as a click does.
  a->SetAttribute(u"selected", u"true");
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(events, (std::vector<EventType>{EventType::kUnselect, EventType::kSelect}));
  // Taking the host away must also take the options out of its groups, which hold plain pointers
  // that would dangle once the controls are gone.
  root.SetHost(nullptr);
  EXPECT_TRUE(host.groups[u"g"].empty());
}

TEST_F(ControlBehaviourTest, ProgressAndSliderValuesStayInRange) {
  Progress progress;
  // An empty range is widened by one, so the maximum becomes 51, and the value 70 is then cut to
  // it.
  progress.ApplyAttributeList(u"min=\"50\" max=\"50\" value=\"70\"");
  EXPECT_EQ(progress.GetRange(), (ProgressRange{50, 51, 51}));

  Slider slider;
  slider.ApplyAttributeList(u"min=\"0\" max=\"100\" step=\"10\" value=\"20\"");
  slider.SetPos(Rect{0, 0, 100, 10});
  std::vector<std::pair<intptr_t, intptr_t>> changes;
  // Each change is kept as the new value followed by the old one. The starting value of 20 was set
  // before this handler was attached and is not in the list.
  slider.AttachEvent(EventType::kValueChange, [&](const EventArgs& args) {
    changes.emplace_back(args.w_param, args.l_param);
    return true;
  });
  slider.SetValueByUser(1000);
  EXPECT_EQ(slider.GetValue(), 100);
  slider.SetValueByUser(-3);
  EXPECT_EQ(slider.GetValue(), 0);
  // With a step of 10, a press at 47 on a track 100 wide snaps to 50.
  slider.HandleEvent(Mouse(EventType::kButtonDown, 47, 5));
  EXPECT_EQ(slider.GetValue(), 50);
  slider.HandleEvent(Mouse(EventType::kMouseMove, 200, 5));
  EXPECT_EQ(slider.GetValue(), 100);
  slider.HandleEvent(Mouse(EventType::kButtonUp, 200, 5));
  // The drag ended with the release, so this move must not change the value.
  slider.HandleEvent(Mouse(EventType::kMouseMove, 0, 5));
  EXPECT_EQ(slider.GetValue(), 100);
  slider.HandleEvent(Key(keys::kLeft));
  EXPECT_EQ(slider.GetValue(), 90);
  EXPECT_EQ(changes.front(), (std::pair<intptr_t, intptr_t>{100, 20}));
  // The changes are 20 to 100, 100 to 0, 0 to 50, 50 to 100 and 100 to 90; the move after the
  // release adds none.
  EXPECT_EQ(changes.size(), 5u);
}

TEST_F(ControlBehaviourTest, RangesAndStepsAreHeldAtSetTime) {
  // Ranges and values within ±2^29, so that their differences fit an int.
  Progress progress;
  // The widest range spans twice 2^29, which is 2^30 and below the int limit of 2^31 - 1.
  progress.ApplyAttributeList(u"min=\"-2147483648\" max=\"2147483647\" value=\"2147483647\"");
  EXPECT_EQ(progress.GetMinValue(), -kMaxPosition);
  EXPECT_EQ(progress.GetMaxValue(), kMaxPosition);
  EXPECT_EQ(progress.GetValue(), kMaxPosition);

  // The middle of the widest range is 0; the widest steps reach its ends.
  Slider slider;
  slider.ApplyAttributeList(u"min=\"-2147483648\" max=\"2147483647\"");
  slider.SetPos(Rect{0, 0, 100, 10});
  slider.HandleEvent(Mouse(EventType::kButtonDown, 50, 5));
  EXPECT_EQ(slider.GetValue(), 0);
  slider.HandleEvent(Mouse(EventType::kButtonUp, 50, 5));
  // Starting at 0, adding a step this large must stop at the end of the range and not overflow.
  slider.SetAttribute(u"step", u"2147483647");
  slider.HandleEvent(Key(keys::kRight));
  EXPECT_EQ(slider.GetValue(), kMaxPosition);
  EventArgs wheel = Mouse(EventType::kScrollWheel, 5, 5);
  // A wheel notch is 120, so this is a thousand notches. The negative sign lowers the slider's
  // value, and further down the same event scrolls the list towards its end.
  wheel.wheel_delta = -120 * 1000;
  slider.HandleEvent(wheel);
  EXPECT_EQ(slider.GetValue(), -kMaxPosition);

  ScrollBar bar;
  bar.ApplyAttributeList(u"range=\"2147483647\" value=\"2147483647\" linesize=\"2147483647\"");
  EXPECT_EQ(bar.GetScrollRange(), kMaxPosition);
  EXPECT_EQ(bar.GetScrollPos(), kMaxPosition);
  bar.SetPageSize(2147483647);
  bar.SetPos(Rect{0, 0, 10, 100});
  // The bar is already at its end, so one line more must leave it there and not wrap round.
  bar.HandleEvent(Mouse(EventType::kButtonDown, 5, 95));  // the lower button: one line on
  EXPECT_EQ(bar.GetScrollPos(), kMaxPosition);
  bar.HandleEvent(Mouse(EventType::kButtonDown, 5, 5));   // the upper button: one line back
  // The distance moved shows that the line size of 2147483647 was cut to kMaxCoordinate when it
  // was set.
  EXPECT_EQ(bar.GetScrollPos(), kMaxPosition - kMaxCoordinate);
  // A negative range is taken as 0, which leaves nothing to scroll.
  bar.SetAttribute(u"range", u"-5");
  EXPECT_EQ(bar.GetScrollRange(), 0);

  // The widest scroll unit times many wheel notches ends at the end.
  ListBox list(std::make_unique<VLayout>(), u"VListBox");
  for (int i = 0; i < 10; ++i) AddTo(&list, std::make_unique<ListContainerElement>(), u"height=\"20\"");
  list.SetAttribute(u"vscrollunit", u"2147483647");
  EXPECT_EQ(list.GetVerticalScrollUnit(), kMaxCoordinate);
  list.SetPos(Rect{0, 0, 100, 50});
  list.HandleEvent(wheel);
  // Ten items of 20 make 200, and the view shows 50 of them, so the last scroll position is 150.
  EXPECT_EQ(list.GetScrollPos().y, 150);
}

TEST_F(ControlBehaviourTest, RingColoursAreLookedUpWhenSet) {
  CircleProgress ring;
  // The name is not registered yet, so the ring stores 0 and does not keep the name. Adding the
  // colour later has no effect until the attribute is set again.
  ring.SetAttribute(u"fgcolor", u"later_colour");
  GlobalManager::AddColor(u"later_colour", 0xFF00FF00);
  EXPECT_EQ(ring.GetForegroundColor(), 0u);
  ring.SetAttribute(u"fgcolor", u"later_colour");
  EXPECT_EQ(ring.GetForegroundColor(), 0xFF00FF00u);
}

TEST_F(ControlBehaviourTest, ListBoxSelectsByClickKeysAndScrollSelect) {
  FakeHost host;
  ListBox list(std::make_unique<VLayout>(), u"VListBox");
  list.SetHost(&host);
  std::vector<ListContainerElement*> items;
  for (int i = 0; i < 10; ++i) items.push_back(AddTo(&list, std::make_unique<ListContainerElement>(), u"height=\"20\""));
  list.SetPos(Rect{0, 0, 100, 50});
  std::vector<intptr_t> selected;
  list.AttachEvent(EventType::kSelect, [&](const EventArgs& args) {
    selected.push_back(args.w_param);
    return true;
  });
  // Items are 20 high, so item 1 spans 20 to 40 and holds the point at y 25.
  Click(items[1], 5, 25);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_TRUE(items[1]->IsSelected());
  list.HandleEvent(Key(keys::kDown));
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_FALSE(items[1]->IsSelected());
  // Selecting scrolls the item into view.
  list.SelectItem(9);
  // Item 9 spans 180 to 200 in the content. With a view 50 high the list scrolls to 150, just far
  // enough to put the item's bottom at the view's lower edge.
  EXPECT_EQ(list.GetScrollPos().y, 150);
  EXPECT_EQ(items[9]->GetPos().bottom, 50);

  // Without scrollselect the wheel scrolls; with it, it moves the selection.
  EventArgs wheel = Mouse(EventType::kScrollWheel, 5, 5);
  // A positive notch scrolls up by 30, from 150 to 120, and leaves the selection alone.
  wheel.wheel_delta = 120;
  items[9]->HandleEvent(wheel);
  EXPECT_EQ(list.GetScrollPos().y, 120);
  EXPECT_EQ(list.GetCurSel(), 9);
  list.SetAttribute(u"scrollselect", u"true");
  items[9]->HandleEvent(wheel);
  EXPECT_EQ(list.GetCurSel(), 8);
  // The entries come from the click, the Down key, SelectItem and the second wheel event. The
  // first wheel event only scrolled and adds none.
  EXPECT_EQ(selected, (std::vector<intptr_t>{1, 2, 9, 8}));
  list.SetHost(nullptr);
}

TEST_F(ControlBehaviourTest, ScrollableBoxVerticalUnitsAreNotTextInputAttributes) {
  RichEdit edit;
  edit.SetAttribute(u"vscrollunit", u"5");
  // RichEdit has the getter but does not take the attribute, so it keeps the default of 30 where
  // the list box changes to 5.
  EXPECT_EQ(edit.GetVerticalScrollUnit(), 30);
  ListBox list(std::make_unique<VLayout>(), u"VListBox");
  list.SetAttribute(u"vscrollunit", u"5");
  EXPECT_EQ(list.GetVerticalScrollUnit(), 5);
}

TEST_F(ControlBehaviourTest, TreeNodesExpandAndCollapse) {
  TreeView tree;
  tree.SetAttribute(u"indent", u"10");
  auto* parent = AddTo(&tree, std::make_unique<TreeNode>(), u"height=\"20\"");
  auto child = std::make_unique<TreeNode>();
  child->SetAttribute(u"height", u"20");
  // The label goes into the child before the child goes into the tree. The moves pass on
  // ownership, not the objects, so the plain pointers taken here stay good.
  auto* label = AddTo(child.get(), std::make_unique<Label>(), u"name=\"leaf_label\" width=\"10\"");
  TreeNode* child_raw = child.get();
  parent->Add(std::move(child));
  auto* sibling = AddTo(&tree, std::make_unique<TreeNode>(), u"height=\"20\"");
  tree.SetPos(Rect{0, 0, 100, 100});
  // The nested node counts as an item of its own while its parent is expanded. It stands one level
  // down, so its label starts at the indent of 10.
  EXPECT_EQ(tree.GetItemCount(), 3);
  EXPECT_EQ(child_raw->GetPos().top, 20);
  EXPECT_EQ(label->GetPos().left, 10);
  EXPECT_EQ(sibling->GetPos().top, 40);
  EXPECT_EQ(tree.FindControl(u"leaf_label"), label);

  int collapsed = 0;
  tree.AttachBubbledEvent(EventType::kCollapse, [&](const EventArgs&) { return ++collapsed > 0; });
  parent->HandleEvent(Mouse(EventType::kDoubleClick, 5, 5));
  // A double click ends with a release, and the two events together must collapse the node once,
  // not toggle it twice.
  parent->HandleEvent(Mouse(EventType::kButtonUp, 5, 5));
  EXPECT_FALSE(parent->IsExpanded());
  EXPECT_EQ(collapsed, 1);
  // The tree has no host to ask for a new layout, so the test arranges it by hand before reading
  // positions.
  tree.Arrange();
  EXPECT_EQ(tree.GetItemCount(), 2);
  EXPECT_EQ(sibling->GetPos().top, 20);
  // The Right key expands the node again, and the child's 20 pixels push the sibling back from 20
  // to 40.
  parent->HandleEvent(Key(keys::kRight));
  tree.Arrange();
  EXPECT_EQ(sibling->GetPos().top, 40);
}

TEST_F(ControlBehaviourTest, TabBoxShowsOneChildAtATime) {
  TabBox tabs;
  // Set before there are any children, the index must be remembered until the child at position 1
  // is added.
  tabs.SetAttribute(u"selectedid", u"1");
  auto* first = AddTo(&tabs, std::make_unique<Control>());
  auto* second = AddTo(&tabs, std::make_unique<Control>());
  tabs.SetPos(Rect{0, 0, 50, 50});
  // The hit test shows which child is visible: the hidden one is passed over.
  EXPECT_EQ(tabs.FindControlAt(Point{5, 5}), second);
  EXPECT_TRUE(tabs.SelectItem(first));
  EXPECT_EQ(tabs.FindControlAt(Point{5, 5}), first);
  // There is no item 5, so the call is refused and the earlier selection stays.
  EXPECT_FALSE(tabs.SelectItem(5));
  EXPECT_EQ(tabs.GetCurSel(), 0);
}

TEST_F(ControlBehaviourTest, ComboOpensItsListAndTakesTheChosenItem) {
  FakeHost host;
  VBox root;
  root.SetHost(&host);
  // In dropboxsize the width 0 stands for the combo's own width and 60 is the height. The open
  // list therefore spans 0 to 100 across and 20 to 80 down, right below the combo.
  auto* combo = AddTo(&root, std::make_unique<Combo>(), u"height=\"20\" dropboxsize=\"0,60\"");
  for (const char16_t* text : {u"one", u"two"}) {
    auto item = std::make_unique<ListContainerElement>();
    item->ApplyAttributeList(u"height=\"20\"");
    item->SetText(text);
    // The item goes on to the combo's list box, which is where it is looked for below.
    combo->Add(std::move(item));
  }
  root.SetPos(Rect{0, 0, 100, 200});
  int selects = 0;
  combo->AttachEvent(EventType::kSelect, [&](const EventArgs&) { return ++selects > 0; });
  Click(combo, 5, 5);
  ASSERT_TRUE(combo->IsDropped());
  EXPECT_EQ(combo->GetListBox()->GetPos(), (Rect{0, 20, 100, 80}));
  // The list starts at y 20 and each item is 20 high, so the second one spans 40 to 60 and holds y
  // 45.
  Control* second = combo->GetListBox()->FindControlAt(Point{5, 45});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetPos(), (Rect{0, 40, 100, 60}));
  EXPECT_EQ(second->GetText(), u"two");
  // Choosing an item closes the list, copies the item's text to the combo and raises one select
  // event.
  Click(second, 5, 45);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetText(), u"two");
  EXPECT_EQ(selects, 1);
  root.SetHost(nullptr);
}

}  // namespace
}  // namespace ui
