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

FrameIdArgs EncodeFrameId(int64_t frame_id) {
  if (frame_id < 0)
    return {};
  return {static_cast<int32_t>(frame_id & 0x7FFFFFFF), static_cast<int32_t>(frame_id >> 31)};
}

int64_t DecodeFrameId(int32_t low, int32_t high) {
  if (low < 0 || high < 0)
    return -1;
  return (static_cast<int64_t>(high) << 31) | low;
}

}  // namespace dor_eved::bridge
