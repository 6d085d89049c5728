// Arrangement of free, horizontal, vertical and tile boxes, and auto sizes.
#include <gtest/gtest.h>

#include <memory>

#include "skin/controls/Box.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/Label.h"
#include "skin/resources/GlobalManager.h"
#include "skin/controls/FakeHost.h"

namespace ui {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { GlobalManager::Startup(u"", u"", u""); }

  // Adds a control made from an attribute list and returns it.
  static Control* AddChild(Box* box, const std::u16string& attributes, const std::u16string& cls = u"Control") {
    std::unique_ptr<Control> child = CreateControlByClass(cls);
    child->ApplyAttributeList(attributes);
    // The raw pointer is taken before the move empties child. The box owns the control from then
    // on, so the returned pointer is good only while the box lives.
    Control* raw = child.get();
    box->Add(std::move(child));
    return raw;
  }
};

// Fixed widths and gaps come off first and the rest is shared, the odd pixel going to the earlier
// child. 101 - 30 leaves 71, split 36 and 35; with two gaps of 5 it leaves 61, split 31 and 30.
TEST_F(LayoutTest, StretchSharesGiveExtraPixelsToTheFirstStretchChildren) {
  struct Case {
    const char16_t* box_attributes;
    int first;
    int second;
  };
  const Case cases[] = {
      {u"", 36, 35},
      {u"childmargin=\"5\"", 31, 30},
  };
  for (const Case& c : cases) {
    HBox box;
    box.ApplyAttributeList(c.box_attributes);
    AddChild(&box, u"width=\"30\"");
    Control* a = AddChild(&box, u"");
    Control* b = AddChild(&box, u"");
    box.SetPos(Rect{0, 0, 101, 20});
    EXPECT_EQ(a->GetPos().Width(), c.first) << testing::Utf8(c.box_attributes);
    EXPECT_EQ(b->GetPos().Width(), c.second) << testing::Utf8(c.box_attributes);
    // The last child has to end on the box's right edge, so that no pixel is lost in the division:
    // 31 + 30 + 30 + 10 = 101. A first width of 31 marks the case that has gaps to add.
    EXPECT_EQ(b->GetPos().right, c.first + c.second + 30 + (c.first == 31 ? 10 : 0));
  }
}

// Padding leaves a content area from 15,15 to 205,105, and a child with no width or height fills
// it up to its margins and maximum. Centring works in the space the margin leaves: with a top
// margin of 10 and a height of 20, (90 - 10 - 20) / 2 = 30, so the top is 15 + 10 + 30 = 55. A
// minimum beats a smaller explicit size, even 0.
TEST_F(LayoutTest, HorizontalChildrenFollowMarginsLimitsAndVerticalAlignment) {
  struct Case {
    const char16_t* attributes;
    Rect expected;
  };
  // Each child alone in an HBox at 10,10 of 200 x 100 with padding 5 all round.
  const Case cases[] = {
      {u"width=\"40\" height=\"20\"", {15, 15, 55, 35}},
      {u"width=\"40\" height=\"20\" valign=\"bottom\"", {15, 85, 55, 105}},
      {u"width=\"40\" height=\"20\" valign=\"center\"", {15, 50, 55, 70}},
      {u"width=\"40\" height=\"20\" valign=\"center\" margin=\"0,10,0,0\"", {15, 55, 55, 75}},
      {u"margin=\"3,4,5,6\"", {18, 19, 200, 99}},
      {u"maxwidth=\"50\" maxheight=\"30\"", {15, 15, 65, 45}},
      {u"width=\"10\" minwidth=\"25\" height=\"0\" minheight=\"7\"", {15, 15, 40, 22}},
      {u"width=\"0\" height=\"0\"", {15, 15, 15, 15}},
  };
  for (const Case& c : cases) {
    HBox box;
    box.SetAttribute(u"padding", u"5,5,5,5");
    Control* child = AddChild(&box, c.attributes);
    box.SetPos(Rect{10, 10, 210, 110});
    EXPECT_EQ(child->GetPos(), c.expected) << testing::Utf8(c.attributes);
  }
}

// The middle child has no height and takes what the others leave: 100 - 10 - 30 - 2 * 4 = 52, so
// it runs from 14 to 66. Its side margins of 2 narrow it to 2..98.
TEST_F(LayoutTest, VerticalBoxStacksWithHorizontalAlignment) {
  VBox box;
  box.SetAttribute(u"childmargin", u"4");
  Control* top = AddChild(&box, u"height=\"10\" width=\"20\" halign=\"right\"");
  Control* middle = AddChild(&box, u"margin=\"2,0,2,0\"");
  Control* bottom = AddChild(&box, u"height=\"30\" width=\"20\" halign=\"center\"");
  box.SetPos(Rect{0, 0, 100, 100});
  EXPECT_EQ(top->GetPos(), (Rect{80, 0, 100, 10}));
  EXPECT_EQ(middle->GetPos(), (Rect{2, 14, 98, 66}));
  EXPECT_EQ(bottom->GetPos(), (Rect{40, 70, 60, 100}));
}

// The hidden child's 50 pixels are not reserved, so first starts at 0. The floating child takes
// nothing from the row either, which lets last run from 20 to 100. Its own place is counted from
// the far corner: 100 - 5 - 10 = 85 and 50 - 5 - 10 = 35.
TEST_F(LayoutTest, HiddenChildrenTakeNoPlaceAndFloatingChildrenArePlacedAlone) {
  HBox box;
  Control* hidden = AddChild(&box, u"width=\"50\" visible=\"false\"");
  Control* first = AddChild(&box, u"width=\"20\"");
  Control* floating = AddChild(&box, u"float=\"true\" width=\"10\" height=\"10\" halign=\"right\" valign=\"bottom\" margin=\"0,0,5,5\"");
  Control* last = AddChild(&box, u"");
  box.SetPos(Rect{0, 0, 100, 50});
  (void)hidden;
  EXPECT_EQ(first->GetPos(), (Rect{0, 0, 20, 50}));
  EXPECT_EQ(last->GetPos(), (Rect{20, 0, 100, 50}));
  EXPECT_EQ(floating->GetPos(), (Rect{85, 35, 95, 45}));
}

// Children of a plain Box do not push each other along; each is placed against the whole box, so
// these two overlap. The centred one starts at (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
TEST_F(LayoutTest, FreeBoxPlacesEveryChildByItsOwnAlignment) {
  Box box;
  Control* stretch = AddChild(&box, u"margin=\"1,2,3,4\"");
  Control* centred = AddChild(&box, u"width=\"20\" height=\"10\" halign=\"center\" valign=\"center\"");
  box.SetPos(Rect{0, 0, 100, 50});
  EXPECT_EQ(stretch->GetPos(), (Rect{1, 2, 97, 46}));
  EXPECT_EQ(centred->GetPos(), (Rect{40, 20, 60, 30}));
}

// The inner box sits in a 300 x 300 outer box, so a result of 46 x 21 shows that it was sized from
// its children and not stretched. The minimum width of 25 counts in the measurement in place of
// the given 20.
TEST_F(LayoutTest, AutoSizedBoxesMeasureTheirChildren) {
  auto outer = std::make_unique<HBox>();
  auto inner = std::make_unique<HBox>();
  // Kept because Add takes over inner, which is empty after the move.
  HBox* box = inner.get();
  box->ApplyAttributeList(u"width=\"auto\" height=\"auto\" padding=\"1,2,3,4\" childmargin=\"5\"");
  AddChild(box, u"width=\"10\" height=\"8\" margin=\"1,0,1,0\"");
  AddChild(box, u"width=\"20\" height=\"12\" margin=\"0,3,0,0\" minwidth=\"25\"");
  outer->Add(std::move(inner));
  outer->SetPos(Rect{0, 0, 300, 300});
  // Widths 1+10+1 and 25, one child margin, padding 1+3; heights 3+12, padding 2+4.
  EXPECT_EQ(box->GetPos().Width(), 12 + 25 + 5 + 4);
  EXPECT_EQ(box->GetPos().Height(), 15 + 6);
}

// Each step is the item size plus the gap. The third child starts at 2 * (30 + 2) = 64, and the
// fourth wraps to a second row at 20 + 2 = 22.
TEST_F(LayoutTest, TileBoxPlacesChildrenInRowsOfColumns) {
  TileBox box;
  box.ApplyAttributeList(u"itemsize=\"30,20\" columns=\"3\" childmargin=\"2\"");
  std::vector<Control*> children;
  for (int i = 0; i < 5; ++i) children.push_back(AddChild(&box, u""));
  // Set after columns="3", so the expected places also prove that a zero leaves the earlier count
  // in force.
  box.SetAttribute(u"columns", u"0");  // ignored
  box.SetPos(Rect{0, 0, 200, 200});
  EXPECT_EQ(children[2]->GetPos(), (Rect{64, 0, 94, 20}));
  EXPECT_EQ(children[3]->GetPos(), (Rect{0, 22, 30, 42}));
}

// Pixel sizes of text depend on the installed fonts, so the labels are compared with each other
// and not with fixed numbers.
TEST_F(LayoutTest, AutoLabelSizesToItsTextThroughPango) {
  HBox box;
  Control* short_label = AddChild(&box, u"text=\"Hi\"", u"Label");
  Control* long_label = AddChild(&box, u"text=\"Hello there, a much longer text\"", u"Label");
  Control* empty = AddChild(&box, u"width=\"auto\" height=\"auto\"", u"Label");
  box.SetPos(Rect{0, 0, 1000, 100});
  EXPECT_GT(short_label->GetPos().Width(), 0);
  EXPECT_GT(short_label->GetPos().Height(), 5);
  EXPECT_GT(long_label->GetPos().Width(), 3 * short_label->GetPos().Width());
  EXPECT_EQ(long_label->GetPos().Height(), short_label->GetPos().Height());
  EXPECT_EQ(empty->GetPos().Width(), 0);

  // Wrapped text in a narrow label grows in height; padding adds to the size.
  VBox column;
  Control* wrapped = AddChild(&column, u"width=\"60\" singleline=\"false\" text=\"one two three four five six\"", u"Label");
  Control* padded = AddChild(&column, u"text=\"Hi\" textpadding=\"3,4,5,6\"", u"Label");
  column.SetPos(Rect{0, 0, 300, 300});
  // At 60 pixels wide the six words need several lines, hence more than twice the height of a
  // single line.
  EXPECT_GT(wrapped->GetPos().Height(), 2 * short_label->GetPos().Height());
  // The padding order is left, top, right, bottom: 3 + 5 = 8 is added to the width and 4 + 6 = 10
  // to the height.
  EXPECT_EQ(padded->GetPos().Width(), short_label->GetPos().Width() + 8);
  EXPECT_EQ(padded->GetPos().Height(), short_label->GetPos().Height() + 10);
}

}  // namespace
}  // namespace ui
