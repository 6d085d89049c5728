// The attributes every control accepts, and applying attribute lists and
// classes.
#include <unordered_set>

#include "skin/controls/Control.h"
#include "skin/resources/GlobalManager.h"
#include "skin/values/AttributeList.h"

namespace ui {
namespace {

// One control's expansion of its "class" attribute. Class lists may name
// classes themselves: each class is applied at most once per expansion, so a
// class naming itself ends and classes naming each other twice stay linear.
struct ClassExpansion {
  // The control whose classes are being expanded. ApplyClasses compares it with the control it
  // runs on to decide whether a nested class list joins this expansion or starts its own.
  const Control* control;
  std::unordered_set<std::u16string> applied;
};
// Points at a ClassExpansion on the stack of a running ApplyClasses call, and is null when none is
// running. Each call puts the previous value back before it returns, so the pointer does not
// outlive the object.
ClassExpansion* g_class_expansion = nullptr;
// Nested class lists being applied right now, over all controls (a list may
// style another control, as "dropbox" does).
int g_class_depth = 0;

// A function-local static, so it exists from the first use. Returned by reference because the
// setter assigns through it; it stays empty, and is then not called, until an observer is set.
Control::UnknownAttributeObserver& UnknownAttributes() {
  static Control::UnknownAttributeObserver observer;
  return observer;
}

using Value = const std::u16string&;

// Width, height, halign and valign are read as optionals: text that cannot be read leaves the
// control as it was. The others pass on whatever their reader returns.
void AddGeometry(AttributeTable<Control>& table) {
  table.Add(u"width", [](Control& c, Value v) { if (const auto length = ReadLength(v)) c.SetFixedWidth(*length); })
      .Add(u"height", [](Control& c, Value v) { if (const auto length = ReadLength(v)) c.SetFixedHeight(*length); })
      .Add(u"minwidth", [](Control& c, Value v) { c.SetMinWidth(ReadInt(v)); })
      .Add(u"minheight", [](Control& c, Value v) { c.SetMinHeight(ReadInt(v)); })
      .Add(u"maxwidth", [](Control& c, Value v) { c.SetMaxWidth(ReadInt(v)); })
      .Add(u"maxheight", [](Control& c, Value v) { c.SetMaxHeight(ReadInt(v)); })
      .Add(u"margin", [](Control& c, Value v) { c.SetMargin(ReadRect(v)); })
      .Add(u"halign", [](Control& c, Value v) { if (const auto align = ReadHorAlign(v)) c.SetHorAlign(*align); })
      .Add(u"valign", [](Control& c, Value v) { if (const auto align = ReadVerAlign(v)) c.SetVerAlign(*align); })
      .Add(u"float", [](Control& c, Value v) { c.SetFloat(ReadBool(v)); })
      .Add(u"renderoffset", [](Control& c, Value v) { c.SetRenderOffset(ReadPoint(v)); });
}

// Colours and image names go to the setters as raw text. The per-state entries also receive the
// state they were registered for, so one lambda serves all the states.
void AddAppearance(AttributeTable<Control>& table) {
  table.Add(u"alpha", [](Control& c, Value v) { c.SetAlpha(ReadInt(v)); })
      .Add(u"bkcolor", [](Control& c, Value v) { c.SetBkColor(v); })
      .Add(u"bkcolor1", [](Control& c, Value v) { c.SetBkColor1(v); })
      .AddPerState(u"", u"color", [](Control& c, ControlState s, Value v) { c.SetStateColor(s, v); })
      .Add(u"bordercolor", [](Control& c, Value v) { c.SetBorderColor(v); })
      .Add(u"borderround", [](Control& c, Value v) { c.SetBorderRound(ReadSize(v)); })
      .Add(u"bkimage", [](Control& c, Value v) { c.SetBkImage(v); })
      .AddPerState(u"fore", u"image", [](Control& c, ControlState s, Value v) { c.SetForeStateImage(s, v); })
      .AddPerState(u"", u"image", [](Control& c, ControlState s, Value v) { c.SetStateImage(s, v); })
      .Add(u"tooltiptext", [](Control& c, Value v) { c.SetToolTipText(v); })
      .Add(u"tooltiptextid", [](Control& c, Value v) { c.SetToolTipTextId(v); })
      .Add(u"dataid", [](Control& c, Value v) { c.SetDataId(v); });
}

// "bordersize" is one width for the whole border, or four sides with commas;
// "leftbordersize" ... set one side and keep the others.
void AddBorderSizes(AttributeTable<Control>& table) {
  // The comma decides the form: "2" goes to SetBorderSize as a single width, while "1,0,1,0" is
  // read as a rectangle of four sides.
  table.Add(u"bordersize", [](Control& c, Value v) {
    if (v.find(u',') == std::u16string::npos) {
      c.SetBorderSize(ReadInt(v));
    } else {
      c.SetBorderSizes(ReadRect(v));
    }
  });
  // With sides 1, 2, 3, 4 in the order left, top, right, bottom, a value of "5" gives 5, 2, 3, 4.
  // The new Rect is complete before the setter runs, so reading the old sides through a reference
  // is enough.
  table.Add(u"leftbordersize", [](Control& c, Value v) {
    const Rect& s = c.GetBorderSizes();
    c.SetBorderSizes(Rect{ReadInt(v), s.top, s.right, s.bottom});
  });
  table.Add(u"topbordersize", [](Control& c, Value v) {
    const Rect& s = c.GetBorderSizes();
    c.SetBorderSizes(Rect{s.left, ReadInt(v), s.right, s.bottom});
  });
  table.Add(u"rightbordersize", [](Control& c, Value v) {
    const Rect& s = c.GetBorderSizes();
    c.SetBorderSizes(Rect{s.left, s.top, ReadInt(v), s.bottom});
  });
  table.Add(u"bottombordersize", [](Control& c, Value v) {
    const Rect& s = c.GetBorderSizes();
    c.SetBorderSizes(Rect{s.left, s.top, s.right, ReadInt(v)});
  });
}

}  // namespace

// The table is built once, on the first call, and shared by all controls, so its callbacks take
// the control as an argument instead of capturing one. Entries that write private members directly
// are added here, because lambdas inside a member function have that access and the free helper
// functions above do not.
const AttributeTable<Control>& Control::Attributes() {
  static const AttributeTable<Control> table = [] {
    AttributeTable<Control> t;
    // This entry makes class expansion recursive: a class's list may contain "class" again, which
    // comes back to ApplyClasses through SetAttribute.
    t.Add(u"class", [](Control& c, Value v) { c.ApplyClasses(v); })
        .Add(u"name", [](Control& c, Value v) { c.SetName(v); })
        .Add(u"visible", [](Control& c, Value v) { c.SetVisible(ReadBool(v)); })
        .Add(u"fadevisible", [](Control& c, Value v) { c.SetFadeVisible(ReadBool(v)); })
        .Add(u"enabled", [](Control& c, Value v) { c.SetEnabled(ReadBool(v)); })
        .Add(u"mouse", [](Control& c, Value v) { c.SetMouseEnabled(ReadBool(v)); })
        .Add(u"keyboard", [](Control& c, Value v) { c.SetKeyboardEnabled(ReadBool(v)); })
        .Add(u"receivepointer", [](Control& c, Value v) { c.receive_pointer_ = ReadBool(v); })
        .Add(u"nofocus", [](Control& c, Value) { c.SetNoFocus(); })
        .Add(u"menu", [](Control& c, Value v) { c.context_menu_ = ReadBool(v); })
        .Add(u"cache", [](Control& c, Value v) { c.cache_ = ReadBool(v); })
        .Add(u"state", [](Control& c, Value v) { if (const auto state = ReadControlState(v)) c.SetState(*state); })
        .Add(u"cursortype", [](Control& c, Value v) {
          if (const auto cursor = ReadCursorType(v)) c.SetCursor(*cursor);
        });
    // The index is captured by value because the callbacks outlive the loop. It serves both
    // arrays, so kNames must keep the Switch order: index 0 ties "fadealpha" to on[kAlpha].
    for (int i = 0; i < FadeSwitches::kCount; ++i) {
      t.Add(FadeSwitches::kNames[i], [i](Control& c, Value v) { c.fade_switches_.on[i] = ReadBool(v); });
    }
    AddGeometry(t);
    AddAppearance(t);
    AddBorderSizes(t);
    return t;
  }();
  return table;
}

bool Control::ApplyAttribute(const std::u16string& name, const std::u16string& value) {
  return Attributes().Apply(*this, name, value);
}

// A false result from ApplyAttribute is treated as an unknown name. The observer gets the control
// and the name but not the value; without an observer the attribute is dropped silently.
void Control::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (!ApplyAttribute(name, value) && UnknownAttributes()) UnknownAttributes()(*this, name);
}

// Replaces the previous observer for all controls; an empty function turns reporting off.
void Control::SetUnknownAttributeObserver(UnknownAttributeObserver observer) {
  UnknownAttributes() = std::move(observer);
}

void Control::ApplyAttributeList(const std::u16string& list) {
  for (const AttributePair& pair : ParseAttributeList(list)) SetAttribute(pair.name, pair.value);
}

void Control::ApplyClasses(const std::u16string& class_names) {
  // The applied set stops repeats only within one control's expansion. Lists that style other
  // controls can start fresh expansions in turn, so this limit on total depth is what ends such a
  // chain; class names beyond it are ignored.
  if (g_class_depth >= kMaxClassDepth) return;
  ClassExpansion own{this, {}};
  ClassExpansion* const outer = g_class_expansion;
  // A nested call for the same control shares the outer set. If class "a" has a list with class="a
  // b", the inner call skips "a" and applies only "b". A call for another control starts with its
  // own empty set.
  ClassExpansion* expansion = outer && outer->control == this ? outer : &own;
  g_class_expansion = expansion;
  ++g_class_depth;
  for (std::u16string_view word : SplitWords(class_names)) {
    std::u16string name(word);
    // The name is recorded before its list is applied; otherwise a class naming itself would be
    // entered again.
    if (!expansion->applied.insert(name).second) continue;
    std::u16string list = GlobalManager::GetClass(name);
    // The window's class is used only when the global text is empty; the two are not merged. A
    // control without a host sees global classes only.
    if (list.empty() && host_) list = host_->GetWindowClass(name);
    if (!list.empty()) ApplyAttributeList(list);
  }
  --g_class_depth;
  // Must be restored before returning, since the pointer may refer to the local object that is
  // about to be destroyed.
  g_class_expansion = outer;
}

}  // namespace ui
