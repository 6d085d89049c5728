// The layout reader on arbitrary bytes, then a walk over what it accepted.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin/xml/XmlReader.h"

namespace {

// Siblings are followed by the loop and children by recursion, so stack use grows with the nesting
// of the document and not with its width.
size_t Walk(ui::XmlNode node, size_t depth) {
  size_t sum = 0;
  for (; node; node = node.NextSibling()) {
    sum += node.Name().size() + node.Text().size();
    for (const ui::XmlAttribute& a : node.Attributes()) sum += a.name.size() + a.value.size();
    if (node.Attributes().size() > ui::kXmlMaxAttributes) __builtin_trap();
    sum += Walk(node.FirstChild(), depth + 1);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::XmlDocument doc;
  ui::XmlResult result = doc.LoadUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result.ok) {
    // The volatile target keeps the compiler from dropping the walk as unused work.
    volatile size_t sink = Walk(doc.Root(), 0);
    (void)sink;
  } else if (result.message.size() > ui::kXmlMaxMessageLength || result.position.size() > ui::kXmlMaxPositionLength) {
    // A refused document is checked too: its message and position must stay within their length
    // limits.
    __builtin_trap();
  }
  return 0;
}
