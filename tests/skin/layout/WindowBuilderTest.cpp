/*
 * Feeds small XML layouts to the builder and compares the resulting control trees, window
 * settings, global tables and cached documents with expected values. Each test creates a
 * TempTheme, writes the documents it needs, builds from them by file name and inspects the
 * returned root. Trees are compared as indented text, so one table row can describe a whole
 * layout. Lookups by control name go through a window, and those tests first hand it the root with
 * SetRoot. The recursion and size tests check that a build ends at its limits and that a later
 * build starts afresh.
 */
#include "skin/layout/WindowBuilder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "skin/layout/LayoutTestSupport.h"
#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/layout/BuildGuard.h"
#include "skin/layout/DocumentRoot.h"
#include "skin/layout/LayoutCache.h"
#include "skin/resources/GlobalManager.h"
#include "skin/window/Window.h"

namespace {

using layout_test::TempTheme;
using layout_test::TreeText;

// A window whose native side counts as present, with a factory that knows
// one element of its own.
class TestWindow : public ui::Window {
 public:
  // Root attributes and classes are taken only by a window that has its system window, so without
  // this call the size, margin and class expectations would see defaults.
  TestWindow() { SetHasSystemWindow(true); }
  ui::Control* CreateControl(const std::u16string& element_name) override {
    // Null means the element is not known here either; the builder then skips it with its content,
    // as the "unknown element" case expects.
    if (element_name != u"Custom") return nullptr;
    auto* control = new ui::Control();
    // The name shows up in the tree text, which proves that the control came from this factory and
    // not from the builder's own table.
    control->SetName(u"made_by_factory");
    return control;
  }
  // A round number keeps the percentages readable: heightpercent="0.6" gives 600 pixels before
  // limits and margins.
  int GetWorkAreaHeight() const override { return 1000; }
  std::u16string GetSkinFolder() const override { return skin_folder; }
  std::u16string GetSkinFile() const override { return skin_file; }

  // Tests set these two before LoadWindowLayout, which reads them through the getters above. With
  // an empty folder the file name alone is the path.
  std::u16string skin_folder;
  std::u16string skin_file;
};

// Every call overwrites the same doc.xml and uses a new builder, so nothing carries over between
// calls except the theme's other files and what the window already holds. A caller that needs the
// builder's result afterwards has to use its own WindowBuilder.
std::unique_ptr<ui::Control> Build(const TempTheme& theme, const std::string& text, ui::Window* window) {
  theme.Write("doc.xml", text);
  ui::ControlCreator creator;
  // The lambda keeps a plain pointer, so the window must outlive the build. Without a window the
  // creator stays empty and there is no factory for custom elements.
  if (window) creator = [window](const std::u16string& name) { return window->CreateControl(name); };
  return ui::WindowBuilder().Create(u"doc.xml", window, creator);
}

// The first field labels a failing row, the second is the XML and the third is the expected text,
// with two spaces of indent for each level. An empty tree string means that no control is built.
struct TreeCase {
  const char* what;
  const char* document;
  const char* tree;
};

// A row may hold elements that leave no trace in its tree. The last one ends with a lower-case
// "control" after ScrollBar, yet its tree ends at ScrollBar, because element names are matched
// with their case. A new entry in the builder's control table belongs in one of the last two rows.
const TreeCase kTreeCases[] = {
    {"window root", R"(<Window size="1,1"><HBox name="a"><Control name="b"/><Label/></HBox></Window>)",
     "HBox name=a\n  Control name=b\n  Label\n"},
    {"plain wrapper root", R"(<Anything><VBox><Button name="x"/></VBox></Anything>)",
     "VBox\n  Button name=x\n"},
    {"resources only build nothing", R"(<Window><Class name="c" width="1"/><Font name="x"/></Window>)", ""},
    {"later top-level controls dropped", R"(<Window><Box name="first"/><Box name="second"/></Window>)",
     "Box name=first\n"},
    {"resource elements skipped below the root",
     R"(<Window><VBox><Class name="x"/><Font name="y"/><TextColor name="z" value="#FF000000"/><Image/>)"
     R"(<Control name="kept"/></VBox></Window>)",
     "VBox\n  Control name=kept\n"},
    {"unknown element skipped with its content",
     R"(<Window><VBox><Unknown><Control name="inner"/></Unknown><Control name="after"/></VBox></Window>)",
     "VBox\n  Control name=after\n"},
    {"factory element", R"(<Window><VBox><Custom/></VBox></Window>)", "VBox\n  Control name=made_by_factory\n"},
    {"control inside a leaf ends that leaf's children",
     R"(<Window><VBox><Label name="l"><Button name="no"/><Event type="all"/></Label><Control name="next"/>)"
     R"(</VBox></Window>)",
     "VBox\n  Label name=l\n  Control name=next\n"},
    {"control table containers",
     R"(<Window><Box><TileBox/><TabBox/><ChildBox/><Combo/><LabelBox/><ButtonBox/><CheckBoxBox/><OptionBox/>)"
     R"(<ListContainerElement/><TreeNode/><RichEdit/><ListBox/><HListBox/><VListBox/><TileListBox/>)"
     R"(<VirtualListBox/><TreeView/></Box></Window>)",
     "Box\n  TileBox\n  TabBox\n  ChildBox\n  Combo\n  LabelBox\n  ButtonBox\n  CheckBoxBox\n  OptionBox\n"
     "  ListContainerElement\n  TreeNode\n  RichEdit\n  ListBox\n  HListBox\n  VListBox\n  TileListBox\n"
     "  VirtualListBox\n  TreeView\n"},
    {"control table leaves",
     R"(<Window><Box><Control/><Label/><Button/><CheckBox/><Option/><Progress/><Slider/><CircleProgress/>)"
     R"(<ScrollBar/><control/></Box></Window>)",
     "Box\n  Control\n  Label\n  Button\n  CheckBox\n  Option\n  Progress\n  Slider\n  CircleProgress\n"
     "  ScrollBar\n"},
};

TEST(WindowBuilderTest, BuildsTheTreeTheDocumentDescribes) {
  TempTheme theme;
  for (const TreeCase& c : kTreeCases) {
    // A new window for each row keeps classes stored by one document from reaching the next.
    TestWindow window;
    // The unique_ptr lives until the end of the full expression, long enough for TreeText to read
    // the tree. For the resources-only row the pointer is null and the text is empty.
    EXPECT_EQ(TreeText(Build(theme, c.document, &window).get()), c.tree) << c.what;
  }
}

// A count that is zero or not a number gives no copies, while a missing count gives one. An
// include that cannot be read contributes nothing, and its siblings are still built. At the top
// level only the first copy can become the root, so count="2" there yields a single Label.
const TreeCase kIncludeCases[] = {
    {"count 3 gives three copies", R"(<Window><VBox><Include source="part.xml" count="3"/></VBox></Window>)",
     "VBox\n  Label name=p\n  Label name=p\n  Label name=p\n"},
    {"count defaults to 1", R"(<Window><VBox><Include source="part.xml"/></VBox></Window>)",
     "VBox\n  Label name=p\n"},
    {"count abc", R"(<Window><VBox><Include source="part.xml" count="abc"/></VBox></Window>)", "VBox\n"},
    {"count 0", R"(<Window><VBox><Include source="part.xml" count="0"/></VBox></Window>)", "VBox\n"},
    {"no source", R"(<Window><VBox><Include count="2"/><Control/></VBox></Window>)", "VBox\n  Control\n"},
    {"unreadable source", R"(<Window><VBox><Include source="broken.xml"/><Control/></VBox></Window>)",
     "VBox\n  Control\n"},
    {"backslash path", R"(<Window><VBox><Include source="sub\part.xml"/></VBox></Window>)",
     "VBox\n  Button name=sub\n"},
    {"top level include is the result", R"(<Window><Include source="part.xml" count="2"/><Box/></Window>)",
     "Label name=p\n"},
};

TEST(WindowBuilderTest, IncludeInsertsFreshCopies) {
  TempTheme theme;
  theme.Write("part.xml", R"(<Part><Label name="p"/></Part>)");
  theme.Write("sub/part.xml", R"(<Part><Button name="sub"/></Part>)");
  // The Label is never closed, so the document fails as a whole and not even the Label in front of
  // the error is inserted.
  theme.Write("broken.xml", R"(<Part><Label name="p"></Part>)");
  for (const TreeCase& c : kIncludeCases) {
    TestWindow window;
    EXPECT_EQ(TreeText(Build(theme, c.document, &window).get()), c.tree) << c.what;
  }

  TestWindow window;
  auto root = Build(theme, kIncludeCases[0].document, &window);
  // The size check comes first and ends the test on failure, because the next line reads items 0
  // and 1.
  ASSERT_EQ(root->AsBox()->GetCount(), 3u);
  // Equal text cannot tell one shared control from two, so the addresses are compared.
  EXPECT_NE(root->AsBox()->GetItemAt(0), root->AsBox()->GetItemAt(1));
}

// Counts the nested "level" boxes of the self-including document.
int Depth(ui::Control* control) {
  // Only the first child is followed, which is enough for chains. The walk ends at an empty box or
  // at a control that is not a box, and neither an empty tree nor a null control is an error: both
  // give their count so far.
  int depth = 0;
  while (control && control->AsBox()) {
    ++depth;
    ui::Box* box = control->AsBox();
    control = box->GetCount() ? box->GetItemAt(0) : nullptr;
  }
  return depth;
}

TEST(WindowBuilderTest, IncludeLoopsStopAtTheDepthLimit) {
  TempTheme theme;
  theme.Write("loop.xml", R"(<Loop><VBox><Include source="loop.xml"/></VBox></Loop>)");
  TestWindow window;
  auto root = ui::WindowBuilder().Create(u"loop.xml", &window, nullptr);
  // The outermost document counts as the first level and each level adds one VBox, so the depth
  // equals the limit exactly.
  EXPECT_EQ(Depth(root.get()), ui::BuildGuard::kMaxDepth);

  // A loop that doubles at each level stops at the document budget.
  theme.Write("twice.xml", R"(<Loop><VBox><Include source="twice.xml" count="2"/></VBox></Loop>)");
  // Without a budget the number of documents would double with every level, 1 + 2 + 4 and so on up
  // to the depth limit. Running out of it here still returns the tree built so far.
  root = ui::WindowBuilder().Create(u"twice.xml", &window, nullptr);
  ASSERT_TRUE(root);
  // The next build starts with a fresh budget.
  root = ui::WindowBuilder().Create(u"loop.xml", &window, nullptr);
  EXPECT_EQ(Depth(root.get()), ui::BuildGuard::kMaxDepth);

  // A huge count stops with the budget instead of trying every copy.
  theme.Write("one.xml", R"(<One><Control/></One>)");
  theme.Write("many.xml", R"(<Many><VBox><Include source="one.xml" count="2147483647"/>)"
                          R"(<Include source="missing.xml" count="2147483647"/></VBox></Many>)");
  root = ui::WindowBuilder().Create(u"many.xml", &window, nullptr);
  ASSERT_TRUE(root);
  // The outer document takes one unit of the budget and every copy of one.xml takes another and
  // adds one Control, which explains the 1. The second include names a file that does not exist,
  // so it adds no child, but its count must not keep the build looping either.
  EXPECT_EQ(root->AsBox()->GetCount(), static_cast<size_t>(ui::BuildGuard::kMaxDocuments - 1));
}

// Counts the attribute names no control knows while it lives.
class UnknownAttributeCounter {
 public:
  UnknownAttributeCounter() {
    // The observer is set on the Control class as a whole and captures this, so the destructor has
    // to clear it before the counter goes away.
    ui::Control::SetUnknownAttributeObserver([this](const ui::Control&, const std::u16string& name) {
      // "tick" is an attribute that no control understands. Putting it in a class therefore counts
      // how often that class is applied, without changing the control.
      if (name == u"tick") ++ticks;
    });
  }
  ~UnknownAttributeCounter() { ui::Control::SetUnknownAttributeObserver(nullptr); }
  int ticks = 0;
};

TEST(WindowBuilderTest, ClassesNamingClassesApplyOnceAndStopAtTheDepthLimit) {
  TempTheme theme;
  TestWindow window;
  UnknownAttributeCounter counter;
  // A class naming itself ends instead of recursing without end.
  auto root = Build(theme, R"(<Window><Class name="a" class="a" width="5" tick="1"/><Control class="a"/></Window>)",
                    &window);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetFixedWidth(), 5);
  // Class a is entered once through the control; its reference to itself adds no second
  // application.
  EXPECT_EQ(counter.ticks, 1);

  // Classes naming the next one twice: each applies once, not 2^n times.
  std::string doc = "<Window>";
  // Each class names its successor twice, and the control names c0 twice. Without the check for
  // repeats c0 would apply 2 times, c1 4 times and c11 4096 times, 8190 in all. The last class
  // names c12, which is not defined and adds nothing.
  for (int i = 0; i < 12; ++i) {
    doc += "<Class name=\"c" + std::to_string(i) + "\" class=\"c" + std::to_string(i + 1) + " c" +
           std::to_string(i + 1) + "\" tick=\"1\"/>";
  }
  doc += R"(<Control class="c0 c0"/></Window>)";
  // The first build already left a tick in the counter, so it is reset before each new count.
  counter.ticks = 0;
  root = Build(theme, doc, &window);
  ASSERT_TRUE(root);
  EXPECT_EQ(counter.ticks, 12);

  // A chain longer than the limit applies the classes of its first levels.
  doc = "<Window>";
  // The 40 links only test the limit as long as kMaxClassDepth is smaller; raising the constant
  // past that needs a longer chain here.
  for (int i = 0; i < 40; ++i) {
    doc += "<Class name=\"d" + std::to_string(i) + "\" class=\"d" + std::to_string(i + 1) +
           "\" tick=\"1\" height=\"" + std::to_string(i) + "\"/>";
  }
  doc += R"(<Control class="d0"/></Window>)";
  counter.ticks = 0;
  root = Build(theme, doc, &window);
  ASSERT_TRUE(root);
  EXPECT_EQ(counter.ticks, ui::Control::kMaxClassDepth);
  // Each list applies its "class" first, so the first level's own height wins.
  EXPECT_EQ(root->GetFixedHeight(), 0);
}

TEST(WindowBuilderTest, BuildsBeyondTheControlOrReactionBudgetFail) {
  TempTheme theme;
  TestWindow window;
  std::string words;
  // The same 300 words serve as event types and as receivers. Each pairing of a type with a
  // receiver costs one reaction, even though none of these words names a real event or control.
  for (int i = 0; i < 300; ++i) words += "w" + std::to_string(i) + " ";
  // 300 x 300 reactions stay inside the budget of 100,000 ...
  const std::string within = R"(<Window><Box><Event type=")" + words + R"(" receiver=")" + words +
                             R"(" applyattribute="width=&quot;1&quot;"/></Box></Window>)";
  // One builder is used throughout, because the reason for a failed build is read from it after
  // Create has returned null.
  ui::WindowBuilder builder;
  theme.Write("doc.xml", within);
  EXPECT_TRUE(builder.Create(u"doc.xml", &window, nullptr));
  // ... two such elements do not.
  const std::string beyond = R"(<Window><Box><Event type=")" + words + R"(" receiver=")" + words +
                             R"("/><Event type=")" + words + R"(" receiver=")" + words + R"("/></Box></Window>)";
  theme.Write("doc.xml", beyond);
  // Each element alone costs 90,000 reactions and would fit. Together they need 180,000, so the
  // budget must be counted over the whole build and not per element.
  EXPECT_FALSE(builder.Create(u"doc.xml", &window, nullptr));
  EXPECT_EQ(builder.GetResult().message, ui::BuildGuard::kTooManyReactions);
  // A window given such a document reports the layout error (on standard
  // error without a display).
  unsetenv("DISPLAY");
  // Both variables must be gone for the report to reach standard error instead of a dialog. They
  // stay unset for the rest of the process.
  unsetenv("WAYLAND_DISPLAY");
  window.skin_file = u"doc.xml";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ui::LoadWindowLayout(window));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Layout: Failed to load xml file doc.xml"),
            std::string::npos);

  // 400 included copies of 300 controls go over the control budget, also
  // when the copies come in through a child box.
  std::string row = "<Row>";
  for (int i = 0; i < 300; ++i) row += "<Control/>";
  theme.Write("row.xml", row + "</Row>");
  theme.Write("doc.xml", R"(<Window><VBox><Include source="row.xml" count="400"/></VBox></Window>)");
  // 400 times 300 makes 120,000 controls. Unlike the document budget above, exceeding this one
  // fails the whole build, so no partial tree is returned.
  EXPECT_FALSE(builder.Create(u"doc.xml", &window, nullptr));
  EXPECT_EQ(builder.GetResult().message, ui::BuildGuard::kTooManyControls);
  theme.Write("many.xml", R"(<Many><VBox><Include source="row.xml" count="400"/></VBox></Many>)");
  theme.Write("doc.xml", R"(<Window><ChildBox xmlfile="many.xml"/></Window>)");
  // A child box whose file is missing merely stays empty, but one that exhausts the budget makes
  // the outer build fail too.
  EXPECT_FALSE(builder.Create(u"doc.xml", &window, nullptr));

  // The next build has a fresh budget.
  theme.Write("doc.xml", R"(<Window><VBox><Include source="row.xml" count="3"/></VBox></Window>)");
  auto root = builder.Create(u"doc.xml", &window, nullptr);
  ASSERT_TRUE(root);
  // Three copies of 300 controls, all direct children of the VBox, because the Row root itself
  // creates no control.
  EXPECT_EQ(root->AsBox()->GetCount(), 900u);
  // A successful build also clears the error left by the failed ones before it.
  EXPECT_TRUE(builder.GetResult());
}

// An empty size in a row means that the value stays at zero, which is how the window shows that it
// was not set. The expected sizes include the shadow margins.
struct WindowCase {
  const char* attributes;
  ui::Size size;
  ui::Size min;
  ui::Size max;
};

// The default margin is 14 on each side, so 400 by 300 becomes 428 by 328. With
// shadowcorner="1,2,3,4" a minimum height of 200 becomes 200 + 2 + 4 = 206, while a zero keeps its
// meaning of no limit and gets no margin. In the capped row 60 percent gives 600, the maximum of
// 500 cuts it, and adding 28 gives 528.
const WindowCase kWindowCases[] = {
    // The margins in force when "size" is read are the ones added.
    {R"(size="400,300" shadowcorner="10,10,10,10")", {428, 328}, {}, {}},
    {R"(shadowcorner="10,10,10,10" size="400,300")", {420, 320}, {}, {}},
    {R"(shadowattached="false" size="400,300")", {400, 300}, {}, {}},
    {R"(size="400,300" shadowattached="no")", {428, 328}, {}, {}},
    {R"(shadowcorner="1,2,3,4" mininfo="0,200" maxinfo="800,0")", {}, {0, 206}, {804, 0}},
    {R"(mininfo="400,300")", {}, {428, 328}, {}},
    // A fraction of the work area's 1000 pixels, the width kept, the limits
    // compared without their margins.
    {R"(size="400,300" heightpercent="0.6")", {428, 628}, {}, {}},
    {R"(size="400,300" maxinfo="0,500" heightpercent="0.6")", {428, 528}, {}, {0, 528}},
    {R"(shadowattached="false" size="400,300" mininfo="0,700" heightpercent="0.6")", {400, 700}, {0, 700}, {}},
    // Numbers beyond any screen are held at 2^24 pixels either way.
    {R"(size="2147483647,-2147483648")", {16777216, -16777216}, {}, {}},
    {R"(shadowcorner="-14,-99999999,-14,-14" mininfo="2147483647,-2147483648")", {}, {16777216, -16777216}, {}},
    {R"(maxinfo="0,2147483647" heightpercent="99999999999")", {28, 16777216}, {}, {0, 16777216}},
};

TEST(WindowBuilderTest, WindowRootAddsTheShadowMarginsInDocumentOrder) {
  TempTheme theme;
  for (const WindowCase& c : kWindowCases) {
    TestWindow window;
    // The returned tree is dropped at once, since the attributes of the root element are stored in
    // the window and not in a control.
    Build(theme, std::string("<Window ") + c.attributes + "><Control/></Window>", &window);
    EXPECT_EQ(window.GetInitSize(), c.size) << c.attributes;
    EXPECT_EQ(window.GetMinInfo(), c.min) << c.attributes;
    EXPECT_EQ(window.GetMaxInfo(), c.max) << c.attributes;
  }
}

TEST(WindowBuilderTest, WindowRootStoresEveryAttribute) {
  TempTheme theme;
  // The text holds a backslash followed by n inside the entry, and the title expected below has a
  // real line break there.
  ui::GlobalManager::LoadStringTableFromText("TITLE_ID = Kestrune\\nstart\n");
  TestWindow window;
  Build(theme,
        R"(<Window textid="TITLE_ID" sizebox="1,2,3,4" caption="0,0,40,32" roundcorner="5,6" shadowimage="s.png" )"
        R"(alphafixcorner="1,1,1,1" custom_shadow="2,3,4,5" shadowcorner="7,8,9,10" unknown="x">)"
        R"(<Class name="c" width="3"/><Control class="c"/></Window>)",
        &window);
  EXPECT_EQ(window.GetTitle(), u"Kestrune\nstart");
  EXPECT_EQ(window.GetSizeBox(), (ui::Rect{1, 2, 3, 4}));
  EXPECT_EQ(window.GetCaptionRect(), (ui::Rect{0, 0, 40, 32}));
  EXPECT_EQ(window.GetRoundCorner(), (ui::Size{5, 6}));
  EXPECT_EQ(window.GetShadowImage(), u"s.png");
  EXPECT_FALSE(window.IsDefaultShadow());
  // alphafixcorner and custom_shadow write to the same setting, so the later one in the document
  // replaces 1,1,1,1.
  EXPECT_EQ(window.GetAlphaFixCorner(), (ui::Rect{2, 3, 4, 5}));
  EXPECT_EQ(window.GetShadowCorner(), (ui::Rect{7, 8, 9, 10}));
  // The class is kept as an attribute list without its name, ready to be applied to a control.
  EXPECT_EQ(window.GetWindowClass(u"c"), u"width=\"3\"");
}

TEST(WindowBuilderTest, WindowWithoutItsSystemWindowTakesNoRootAttributes) {
  TempTheme theme;
  // A plain Window is used on purpose: TestWindow would mark the system window as present.
  ui::Window window;
  auto root = Build(theme, R"(<Window size="10,10"><Class name="c" width="3"/><Control class="c"/></Window>)",
                    &window);
  ASSERT_TRUE(root);
  EXPECT_EQ(window.GetInitSize(), (ui::Size{}));
  EXPECT_EQ(window.GetWindowClass(u"c"), u"");
  // The control is still built, but its class was never stored, so the width stays at the default
  // instead of becoming 3.
  EXPECT_EQ(root->GetFixedWidth(), ui::Control::kStretch);
}

TEST(WindowBuilderTest, ClassElementsBecomeAttributeLists) {
  TempTheme theme;
  theme.Write("classes.xml",
              R"(<Global><Class name="a" value="width=&quot;1&quot;" height="2"/>)"
              R"(<Class name="b" _value="v" x="y"/><Class name="c" height="2" value="width=&quot;1&quot;"/>)"
              R"(<Class value="nameless"/></Global>)");
  ui::XmlDocument document;
  ASSERT_TRUE(document.LoadFile(theme.ThemeDir() + "/classes.xml"));
  ui::XmlNode node = document.Root().FirstChild();
  // The name is left out and the value text is copied as it stands, with its inner quotes. The
  // remaining attributes follow in document order.
  EXPECT_EQ(ui::ClassAttributeList(node), u"width=\"1\" height=\"2\"");
  node = node.NextSibling();
  // An attribute written as "_value" is listed under the name "value", which lets a class set a
  // control's value attribute without being taken for a ready-made list.
  EXPECT_EQ(ui::ClassAttributeList(node), u"value=\"v\" x=\"y\"");
  // "value" is appended without a separator, so it belongs first.
  node = node.NextSibling();
  EXPECT_EQ(ui::ClassAttributeList(node), u"height=\"2\"width=\"1\"");
}

TEST(WindowBuilderTest, ClassesApplyInOrderWithTheGlobalTableFirst) {
  // The theme's global document is loaded before the window's, so "both" exists in both tables
  // with different widths and shows which one is searched first.
  TempTheme theme(R"(<Global><Class name="both" width="11"/><Class name="a" height="5" width="6"/></Global>)");
  TestWindow window;
  auto root = Build(theme,
                    R"(<Window><Class name="both" width="99"/><Class name="b" height="7"/>)"
                    R"(<VBox><Control name="ab" class="a b"/><Control name="ba" class="b a"/>)"
                    R"(<Control name="over" class="a" width="1"/><Control name="under" width="1" class="a"/>)"
                    R"(<Control name="global" class="both missing"/></VBox></Window>)",
                    &window);
  ASSERT_TRUE(root);
  auto* box = root->AsBox();
  auto height = [&](int i) { return box->GetItemAt(i)->GetFixedHeight(); };
  auto width = [&](int i) { return box->GetItemAt(i)->GetFixedWidth(); };
  // Both classes set the height and the last one named wins: "a b" ends with the 7 of b, "b a"
  // with the 5 of a.
  EXPECT_EQ(height(0), 7);
  EXPECT_EQ(height(1), 5);
  // A class takes effect at the place of its attribute. Written before width it is overridden by
  // the 1, written after it the 6 from the class wins.
  EXPECT_EQ(width(2), 1);
  EXPECT_EQ(width(3), 6);
  // The global 11 hides the window's 99, and the undefined name after it is ignored.
  EXPECT_EQ(width(4), 11);
}

TEST(WindowBuilderTest, GlobalRootFillsTheTables) {
  TempTheme theme(
      R"(<Global defaultfontcolor="mytext" disabledfontcolor="mygrey">)"
      R"(<Font name="system" size="13"/><Font id="big" name="system" size="20" default="true"/><Font id="x"/>)"
      R"(<TextColor name="red" value="#FFFF0000"/><TextColor name="empty" value=""/><TextColor value="#1"/>)"
      R"(<Class name="g" width="4"/></Global>)");
  EXPECT_EQ(ui::GlobalManager::GetDefaultTextColor(), u"mytext");
  EXPECT_EQ(ui::GlobalManager::GetDefaultDisabledTextColor(), u"mygrey");
  // The third Font has an id but no name and is not counted.
  EXPECT_EQ(ui::GlobalManager::GetFontCount(), 2u);
  // A font without an id is found under its position as text, here "0" for the first one.
  EXPECT_NE(ui::GlobalManager::FindFont(u"0"), nullptr);
  EXPECT_EQ(ui::GlobalManager::GetDefaultFontId(), u"big");
  EXPECT_EQ(ui::GlobalManager::GetColor(u"red"), 0xFFFF0000u);
  EXPECT_EQ(ui::GlobalManager::GetClass(u"g"), u"width=\"4\"");

  // A "Global" document pulled in later adds to the tables.
  theme.Write("more.xml", R"(<Global><Class name="late" height="3"/></Global>)");
  TestWindow window;
  // The include creates no control; only its effect on the global table is of interest.
  Build(theme, R"(<Window><VBox><Include source="more.xml"/></VBox></Window>)", &window);
  EXPECT_EQ(ui::GlobalManager::GetClass(u"late"), u"height=\"3\"");
}

TEST(WindowBuilderTest, MissingOrMalformedGlobalDocumentLeavesTablesEmpty) {
  TempTheme theme(R"(<Global><Class name="g" width="4"/>)"
                  R"(<TextColor name="red" value='#FFFF0000'/></Global>)");
  // Class g stands before the single-quoted value that the parser rejects, so an empty result
  // shows that nothing is stored from a document that fails to parse.
  EXPECT_EQ(ui::GlobalManager::GetClass(u"g"), u"");
  EXPECT_EQ(ui::GlobalManager::GetFontCount(), 0u);
}

TEST(WindowBuilderTest, EventReactionsFindTheirReceivers) {
  TempTheme theme;
  TestWindow window;
  auto root = Build(theme,
                    R"(<Window><VBox name="root">)"
                    R"(<HBox name="row"><Event type="mouseenter  buttondown" receiver="./inner far"
                               applyattribute="visible=&quot;false&quot; width=&quot;9&quot;"/>)"
                    R"(<Event type="click" receiver="far" applyattribute="height=&quot;1&quot;"/>)"
                    R"(<BubbledEvent type="select" receiver="./inner" applyattribute="height=&quot;2&quot;"/>)"
                    R"(<Control name="inner"/></HBox>)"
                    R"(<Label name="label"><Event type="setfocus" receiver="./far" applyattribute="width=&quot;3&quot;"/></Label>)"
                    R"(<Control name="far"/></VBox></Window>)",
                    &window);
  ASSERT_TRUE(root);
  // FindControl searches the controls of the window's tree, so the root has to be handed over
  // first. The local root is empty from here on.
  window.SetRoot(std::move(root));
  ui::Control* row = window.FindControl(u"row");
  ui::Control* inner = window.FindControl(u"inner");
  ui::Control* far = window.FindControl(u"far");
  ui::Control* label = window.FindControl(u"label");
  ASSERT_TRUE(row && inner && far && label);

  row->RaiseEvent(ui::EventType::kMouseEnter);
  EXPECT_FALSE(inner->IsVisible());
  // The receiver list has two forms: "./inner" is searched below the row, while plain "far" is
  // found although it is a sibling that the document declares after the event.
  EXPECT_FALSE(far->IsVisible());
  EXPECT_EQ(far->GetFixedWidth(), 9);

  // "click" has no layout name: its reaction never fires.
  row->RaiseEvent(ui::EventType::kClick);
  EXPECT_NE(far->GetFixedHeight(), 1);

  // Bubbled: raised by a control inside the box.
  inner->RaiseEvent(ui::EventType::kSelect);
  EXPECT_EQ(inner->GetFixedHeight(), 2);

  // "./" looks only below the carrier, so the sibling is not found.
  label->RaiseEvent(ui::EventType::kSetFocus);
  EXPECT_NE(far->GetFixedWidth(), 3);
}

TEST(WindowBuilderTest, EventElementsWithoutAnEnclosingControlRegisterNothing) {
  TempTheme theme;
  theme.Write("events.xml",
              R"(<Part><Event type="all" receiver="target" applyattribute="width=&quot;5&quot;"/>)"
              R"(<BubbledEvent type="all" receiver="target" applyattribute="height=&quot;6&quot;"/></Part>)");
  TestWindow window;
  auto root = Build(theme,
                    R"(<Window><VBox name="box"><Include source="events.xml"/><Control name="target"/>)"
                    R"(<Control name="leaf"><BubbledEvent type="all" receiver="target" applyattribute="height=&quot;1&quot;"/></Control>)"
                    R"(</VBox></Window>)",
                    &window);
  window.SetRoot(std::move(root));
  // The included events land on the including box.
  window.FindControl(u"target")->RaiseEvent(ui::EventType::kMouseMove);
  // The event starts at the target and reaches the box as a bubbled one, which sets the height.
  // The width is set only by the plain Event, when the box itself raises the event.
  EXPECT_EQ(window.FindControl(u"target")->GetFixedHeight(), 6);
  window.FindControl(u"box")->RaiseEvent(ui::EventType::kMouseMove);
  EXPECT_EQ(window.FindControl(u"target")->GetFixedWidth(), 5);
  // A bubbled event on a leaf registers nothing.
  window.FindControl(u"leaf")->RaiseEvent(ui::EventType::kMouseMove);
  EXPECT_EQ(window.FindControl(u"target")->GetFixedHeight(), 6);

  // Directly under the root of a window's own document there is no control.
  TestWindow other;
  auto top = Build(theme,
                   R"(<Window><Event type="all" receiver="t" applyattribute="width=&quot;5&quot;"/>)"
                   R"(<Control name="t"/></Window>)",
                   &other);
  ASSERT_TRUE(top);
  top->RaiseEvent(ui::EventType::kMouseMove);
  // The width keeps its default because the Event stood above every control and had no carrier to
  // register on.
  EXPECT_EQ(top->GetFixedWidth(), ui::Control::kStretch);
}

TEST(WindowBuilderTest, NamedControlsAreFoundThroughTheWindow) {
  TempTheme theme;
  TestWindow window;
  auto root = Build(theme, R"(<Window><VBox><Control name="a"/><Control name="a" width="3"/></VBox></Window>)",
                    &window);
  // The address is taken before the move; moving the unique_ptr does not relocate the controls.
  ui::Control* first = root->AsBox()->GetItemAt(0);
  window.SetRoot(std::move(root));
  // With two controls of the same name, the one that comes first in the document is found.
  EXPECT_EQ(window.FindControl(u"a"), first);
  EXPECT_EQ(window.FindControl(u"none"), nullptr);
  // A control that leaves the window leaves the lookup as well.
  window.GetRoot()->AsBox()->Remove(first);
  ASSERT_NE(window.FindControl(u"a"), nullptr);
  // The width of 3 identifies the second control, which takes over the name once the first has
  // left.
  EXPECT_EQ(window.FindControl(u"a")->GetFixedWidth(), 3);
}

TEST(LayoutCacheTest, KeepsDocumentsThatBuildAControl) {
  TempTheme theme;
  theme.Write("child.xml", R"(<Child><VBox name="content"><Label/></VBox></Child>)");
  theme.Write("empty.xml", R"(<Child><Class name="x"/></Child>)");
  auto first = ui::LayoutCache::CreateControl(u"child.xml");
  ASSERT_TRUE(first);
  EXPECT_EQ(ui::LayoutCache::GetSize(), 1u);

  // Later requests build from the kept document, without the file.
  theme.Remove("child.xml");
  auto second = ui::LayoutCache::CreateControl(u"child.xml");
  ASSERT_TRUE(second);
  // The cache keeps the document and not the control, so each request gets a tree of its own.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(TreeText(second.get()), "VBox name=content\n  Label\n");

  EXPECT_FALSE(ui::LayoutCache::CreateControl(u"empty.xml"));
  EXPECT_FALSE(ui::LayoutCache::CreateControl(u"missing.xml"));
  // A document without a control and a file that cannot be read both return null and leave the
  // size at 1, so neither takes up an entry.
  EXPECT_EQ(ui::LayoutCache::GetSize(), 1u);
}

TEST(LayoutCacheTest, ChildBoxesGetTheirContentAndLoopsEnd) {
  TempTheme theme;
  theme.Write("panel.xml", R"(<Panel><VBox name="panel"><Label/></VBox></Panel>)");
  theme.Write("self.xml", R"(<Self><ChildBox name="level" xmlfile="self.xml"/></Self>)");
  TestWindow window;
  auto root = Build(theme,
                    R"(<Window><VBox><ChildBox name="a" xmlfile="panel.xml"/><ChildBox xmlfile="missing.xml"/>)"
                    R"(<ChildBox name="loop" xmlfile="self.xml"/></VBox></Window>)",
                    &window);
  ASSERT_TRUE(root);
  ui::Box* box = root->AsBox();
  EXPECT_EQ(TreeText(box->GetItemAt(0)), "ChildBox name=a\n  VBox name=panel\n    Label\n");
  // The box itself remains in the tree although its document could not be loaded.
  EXPECT_EQ(box->GetItemAt(1)->AsBox()->GetCount(), 0u);
  // Each level of the chain holds the next until the depth limit: a level
  // stays entered while its document's boxes load, so the chain is shorter
  // than the limit but finite.
  const int levels = Depth(box->GetItemAt(2));
  EXPECT_GT(levels, ui::BuildGuard::kMaxDepth / 2);
  EXPECT_LE(levels, ui::BuildGuard::kMaxDepth);
}

// Levels of the deepest branch below |control| (itself included).
int TreeDepth(ui::Control* control) {
  // Unlike Depth, this visits every child and counts controls that are not boxes, so a single leaf
  // has depth 1.
  int deepest = 0;
  if (ui::Box* box = control->AsBox()) {
    for (size_t i = 0; i < box->GetCount(); ++i) deepest = std::max(deepest, TreeDepth(box->GetItemAt(i)));
  }
  return deepest + 1;
}

TEST(WindowBuilderTest, ControlTreesStayShallowEnoughForTheStack) {
  TempTheme theme;
  TestWindow window;
  // Deep nesting inside one document is cut at the element depth limit.
  std::string deep = "<Window>";
  for (int i = 0; i < 5000; ++i) deep += "<HBox>";
  for (int i = 0; i < 5000; ++i) deep += "</HBox>";
  auto root = Build(theme, deep + "</Window>", &window);
  ASSERT_TRUE(root);
  // The elements below the limit are dropped and the build still succeeds, so the result is a
  // usable but shorter chain.
  EXPECT_EQ(TreeDepth(root.get()), ui::WindowBuilder::kMaxElementDepth);

  // A child box inside a child box, both naming their own document, whose
  // first file does not exist: every level of the chain is built inside the
  // guard, also the boxes that load when the tree joins the window.
  theme.Write("self.xml", R"(<Self><ChildBox xmlfile="none.xml"><ChildBox xmlfile="self.xml"/></ChildBox></Self>)");
  root = Build(theme, R"(<Window><ChildBox xmlfile="none.xml"><ChildBox xmlfile="self.xml"/></ChildBox></Window>)",
               &window);
  ASSERT_TRUE(root);
  window.SetRoot(std::move(root));
  // Each level of the chain adds two nested boxes, and the window's own document adds one more
  // such pair on top of the guarded levels, hence twice kMaxDepth + 1.
  EXPECT_LE(TreeDepth(window.GetRoot()), 2 * (ui::BuildGuard::kMaxDepth + 1));
}

TEST(WindowLayoutTest, LoadsFromTheSkinFolderAndReportsFailure) {
  TempTheme theme;
  theme.Write("cef/basic.xml", R"(<Window size="10,10"><Control name="root"/></Window>)");
  TestWindow window;
  window.skin_folder = u"cef";
  window.skin_file = u"basic.xml";
  auto root = ui::LoadWindowLayout(window);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetName(), u"root");
  // The folder was given without a slash and the window stores it with one, so relative resource
  // names can be appended directly.
  EXPECT_EQ(window.GetResourcePath(), u"cef/");

  // Without a display the report goes to standard error.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  TestWindow failing;
  // This time the folder already ends in a slash, and the path in the report must still contain
  // just one.
  failing.skin_folder = u"cef/";
  failing.skin_file = u"missing.xml";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ui::LoadWindowLayout(failing));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Layout: Failed to load xml file cef/missing.xml"),
            std::string::npos);
}

}  // namespace
