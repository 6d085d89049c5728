#pragma once

// Names and texts the engine tests and their render-process module share.
namespace test {

inline constexpr char kPing[] = "Ping";
inline constexpr char kPong[] = "Pong";
inline constexpr char kEval[] = "Eval";
inline constexpr char kCall[] = "CallCppFunction";
inline constexpr char kReply[] = "ExecuteJsCallback";
inline constexpr char kContextReleased[] = "ContextReleased";
inline constexpr char kFocus[] = "Focus";
// Asks the render process how many frames of the browser it knows; the
// answer has the same name and the count as its argument.
inline constexpr char kFrames[] = "Frames";
// Asks the render process to open the file its argument names for reading;
// the answer has the same name and whether that worked.
inline constexpr char kOpenFile[] = "OpenFile";

// The bridge's extension text, byte for byte as the client registers it: its
// "native function" declarations stand inside arrow functions and blocks.
inline constexpr char kExtensionText[] =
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
static_assert(sizeof(kExtensionText) - 1 == 581, "the extension text is 581 bytes");

}  // namespace test
