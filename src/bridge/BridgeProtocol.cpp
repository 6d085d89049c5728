#include "bridge/BridgeProtocol.h"

namespace dor_eved::bridge {

// Kept exactly as pages have always received it (tabs, leading line feed and
// the trailing tab included): the text is part of the page-facing contract.
const std::string_view kExtensionText =
    "\n"
    "\t\tvar DedEreZudAzozudid = {};\n"
    "\t\t(() => {\n"
    "\t\t\tDedEreZudAzozudid.call = (functionName, arg1, arg2) => {\n"
    "\t\t\t\tif (typeof arg1 === 'function') {\n"
    "\t\t\t\t\tnative function call(functionName, arg1);\n"
    "\t\t\t\t\treturn call(functionName, arg1);\n"
    "\t\t\t\t} else {\n"
    "\t\t\t\t\tconst jsonString = JSON.stringify(arg1);\n"
    "\t\t\t\t\tnative function call(functionName, jsonString, arg2);\n"
    "\t\t\t\t\treturn call(functionName, jsonString, arg2);\n"
    "\t\t\t\t}\n"
    "\t\t\t};\n"
    "\t\t\tDedEreZudAzozudid.register = (functionName, callback) => {\n"
    "\t\t\t\tnative function register(functionName, callback);\n"
    "\t\t\t\treturn register(functionName, callback);\n"
    "\t\t\t};\n"
    "\t\t})();\n"
    "\t";

IdArgs EncodeId(int64_t id) {
  if (id < 0)
    return {};
  return {static_cast<int32_t>(id & 0x7FFFFFFF), static_cast<int32_t>(id >> 31)};
}

int64_t DecodeId(int32_t low, int32_t high) {
  if (low < 0 || high < 0)
    return -1;
  return (static_cast<int64_t>(high) << 31) | low;
}

bool FitsInMessage(std::u16string_view name, std::u16string_view params) {
  return Utf8Size(name) + Utf8Size(params) <= kMaxMessageBytes;
}

size_t Utf8Size(std::u16string_view text) {
  size_t size = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      size += 1;
    } else if (unit < 0x800) {
      size += 2;
    } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] < 0xE000) {
      size += 4;  // a surrogate pair
      ++i;
    } else {
      size += 3;  // lone surrogates become U+FFFD, three bytes too
    }
  }
  return size;
}

}  // namespace dor_eved::bridge
