/*
 * Turns an element name into a new control by looking it up in a fixed map of maker functions.
 * CreateControlByClass runs the maker it finds and hands ownership to the caller, or returns null
 * when the name has no entry. The map is built on the first lookup and shared by later ones. Most
 * makers default-construct their type, while the plain list boxes share one class and differ in
 * the layout object they are given.
 */
#include "skin/controls/ControlFactory.h"

#include <functional>
#include <map>

#include "skin/controls/Box.h"
#include "skin/controls/Button.h"
#include "skin/controls/CheckBox.h"
#include "skin/controls/ChildBox.h"
#include "skin/controls/CircleProgress.h"
#include "skin/controls/Combo.h"
#include "skin/controls/Label.h"
#include "skin/controls/ListBox.h"
#include "skin/controls/Option.h"
#include "skin/controls/Progress.h"
#include "skin/controls/RichEdit.h"
#include "skin/controls/ScrollBar.h"
#include "skin/controls/Slider.h"
#include "skin/controls/TabBox.h"
#include "skin/controls/TreeView.h"

namespace ui {
namespace {

// Returning the base pointer gives each instantiation the same signature, so all fit in one map. T
// must be default-constructible.
template <typename T>
std::unique_ptr<Control> Make() {
  return std::make_unique<T>();
}

// Needs an argument, so the table wraps it in lambdas. The new list box takes ownership of the
// layout.
template <typename LayoutType>
std::unique_ptr<Control> MakeList(std::u16string_view name) {
  return std::make_unique<ListBox>(std::make_unique<LayoutType>(), name);
}

using Maker = std::function<std::unique_ptr<Control>()>;

// Names match exactly, including case: "HBox" is found, "hbox" is not. A new control type needs an
// entry here before it can be created by name.
const std::map<std::u16string, Maker, std::less<>>& Makers() {
  static const std::map<std::u16string, Maker, std::less<>> makers = {
      {u"Control", Make<Control>},
      {u"Label", Make<Label>},
      {u"Button", Make<Button>},
      {u"CheckBox", Make<CheckBox>},
      {u"Option", Make<Option>},
      {u"Progress", Make<Progress>},
      {u"Slider", Make<Slider>},
      {u"CircleProgress", Make<CircleProgress>},
      {u"ScrollBar", Make<ScrollBar>},
      {u"Box", Make<Box>},
      {u"HBox", Make<HBox>},
      {u"VBox", Make<VBox>},
      {u"TileBox", Make<TileBox>},
      {u"TabBox", Make<TabBox>},
      {u"ChildBox", Make<ChildBox>},
      {u"Combo", Make<Combo>},
      {u"LabelBox", Make<LabelBox>},
      {u"ButtonBox", Make<ButtonBox>},
      {u"CheckBoxBox", Make<CheckBoxBox>},
      {u"OptionBox", Make<OptionBox>},
      {u"ListContainerElement", Make<ListContainerElement>},
      {u"TreeNode", Make<TreeNode>},
      {u"RichEdit", Make<RichEdit>},
      {u"ListBox", [] { return MakeList<Layout>(u"ListBox"); }},
      {u"HListBox", [] { return MakeList<HLayout>(u"HListBox"); }},
      {u"VListBox", [] { return MakeList<VLayout>(u"VListBox"); }},
      {u"TileListBox", [] { return MakeList<TileLayout>(u"TileListBox"); }},
      {u"VirtualListBox", Make<VirtualListBox>},
      {u"TreeView", Make<TreeView>},
  };
  return makers;
}

}  // namespace

std::unique_ptr<Control> CreateControlByClass(const std::u16string& name) {
  const auto& makers = Makers();
  const auto it = makers.find(name);
  return it == makers.end() ? nullptr : it->second();
}

}  // namespace ui
