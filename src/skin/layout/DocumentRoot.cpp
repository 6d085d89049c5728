/*
 * Applies the root element of a layout document, with its resource children, to the global tables
 * or to one window. ApplyGlobalRoot sends fonts, classes and text colours to GlobalManager, while
 * ApplyWindowRoot hands its attributes to ApplyWindowAttribute and reports the names it refuses.
 * Both turn "Class" elements into text through ClassAttributeList, so a class is written the same
 * way under either root. Resource children without a "name" are dropped.
 */
#include "skin/layout/DocumentRoot.h"

#include "skin/layout/SkipReport.h"
#include "skin/resources/GlobalManager.h"
#include "skin/values/ValueReader.h"
#include "skin/window/Window.h"

namespace ui {

namespace {

constexpr int kDefaultFontSize = 12;

void AddFontElement(XmlNode font) {
  const std::u16string_view face = font.AttributeValue(u"name");
  if (face.empty()) return;
  // A missing "size" gives 12, while one that is present goes through ReadInt, even when it is
  // empty.
  const XmlAttribute* size = font.FindAttribute(u"size");
  GlobalManager::AddFont(font.AttributeValue(u"id"), face, size ? ReadInt(size->value) : kDefaultFontSize,
                         ReadBool(font.AttributeValue(u"bold")), ReadBool(font.AttributeValue(u"underline")),
                         ReadBool(font.AttributeValue(u"italic")), ReadBool(font.AttributeValue(u"default")));
}

void AddGlobalClass(XmlNode element) {
  const std::u16string_view name = element.AttributeValue(u"name");
  if (!name.empty()) GlobalManager::AddClass(name, ClassAttributeList(element));
}

void AddTextColorElement(XmlNode element) {
  const std::u16string_view name = element.AttributeValue(u"name");
  // An empty value defines nothing, rather than a transparent colour.
  if (!name.empty()) GlobalManager::AddTextColor(name, element.AttributeValue(u"value"));
}

}  // namespace

// WindowBuilder asks this twice: to decide whether a root has a body at all, and to pass over such
// elements at any depth. "Image" is on the list, so it never counts as body, although neither root
// function reads it.
bool IsResourceElement(std::u16string_view name) {
  return name == u"Image" || name == u"Font" || name == u"Class" || name == u"TextColor";
}

void ApplyGlobalRoot(XmlNode root) {
  for (const XmlAttribute& attribute : root.Attributes()) {
    if (attribute.name == u"defaultfontcolor")
      GlobalManager::SetDefaultTextColor(attribute.value);
    else if (attribute.name == u"disabledfontcolor")
      GlobalManager::SetDefaultDisabledTextColor(attribute.value);
    // "linkfontcolor", "linkhoverfontcolor" and "selectedcolor" are accepted
    // and have no effect.
  }
  for (XmlNode child = root.FirstChild(); child; child = child.NextSibling()) {
    const std::u16string_view name = child.Name();
    if (name == u"Font")
      AddFontElement(child);
    else if (name == u"Class")
      AddGlobalClass(child);
    else if (name == u"TextColor")
      AddTextColorElement(child);
  }
}

void ApplyWindowRoot(XmlNode root, Window& window) {
  for (const XmlAttribute& attribute : root.Attributes()) {
    if (!ApplyWindowAttribute(window, attribute.name, attribute.value))
      ReportSkipped(u"unknown attribute \"" + std::u16string(attribute.name) + u"\" of Window");
  }
  for (XmlNode child = root.FirstChild(); child; child = child.NextSibling()) {
    // "Font" and "TextColor" under a "Window" root are passed over here and fill no table.
    if (child.Name() != u"Class") continue;
    const std::u16string_view name = child.AttributeValue(u"name");
    if (!name.empty()) window.AddClass(std::u16string(name), ClassAttributeList(child));
  }
}

// True means that the name is known, not that the value made sense: whatever the value reader
// returns is set as it comes.
bool ApplyWindowAttribute(Window& window, std::u16string_view name, std::u16string_view value) {
  if (name == u"size") {
    const Size size = ReadSize(value);
    window.SetInitSize(size.cx, size.cy);
  } else if (name == u"heightpercent") {
    window.SetHeightPercent(ReadFraction(value));
  } else if (name == u"sizebox") {
    window.SetSizeBox(ReadRect(value));
  } else if (name == u"caption") {
    window.SetCaptionRect(ReadRect(value));
  } else if (name == u"textid") {
    window.SetTitle(GlobalManager::GetText(value));
  } else if (name == u"roundcorner") {
    const Size size = ReadSize(value);
    window.SetRoundCorner(size.cx, size.cy);
  } else if (name == u"mininfo") {
    const Size size = ReadSize(value);
    window.SetMinInfo(size.cx, size.cy);
  } else if (name == u"maxinfo") {
    const Size size = ReadSize(value);
    window.SetMaxInfo(size.cx, size.cy);
  } else if (name == u"shadowattached") {
    window.SetShadowAttached(ReadBool(value));
  } else if (name == u"shadowimage") {
    window.SetShadowImage(std::u16string(value));
  } else if (name == u"shadowcorner") {
    window.SetShadowCorner(ReadRect(value));
  } else if (name == u"alphafixcorner" || name == u"custom_shadow") {
    window.SetAlphaFixCorner(ReadRect(value));
  } else {
    return false;
  }
  return true;
}

// Pairs are written in document order. For name="a" width="80" _value="5" the loop drops the name
// and builds ' width="80" value="5"', and the trimming below removes the first blank.
std::u16string ClassAttributeList(XmlNode class_element) {
  std::u16string list;
  for (const XmlAttribute& attribute : class_element.Attributes()) {
    if (attribute.name == u"name") continue;
    if (attribute.name == u"value") {
      list += attribute.value;
    } else {
      list += u' ';
      list += attribute.name == u"_value" ? std::u16string_view(u"value") : attribute.name;
      list += u"=\"";
      list += attribute.value;
      list += u'"';
    }
  }
  // Each pair starts with a blank, and a raw "value" may bring its own. Comparing with the space
  // character also catches tabs and line breaks. A list of nothing but blanks ends with start
  // equal to the size, for which substr returns an empty string.
  size_t start = 0;
  while (start < list.size() && list[start] <= u' ') ++start;
  return list.substr(start);
}

}  // namespace ui
