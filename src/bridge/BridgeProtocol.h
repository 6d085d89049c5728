#pragma once

#include <cstdint>
#include <string_view>

// The contract between the page scripts, the render half and the browser
// half of the script bridge: the extension text, message names and the texts
// the bridge produces. Message names are compared exactly.
namespace dor_eved::bridge {

// Registered in every render process; defines DedEreZudAzozudid in every
// script context and binds its two native functions to CefJSHandler.
inline constexpr std::string_view kExtensionName = "v8/extern";
extern const std::string_view kExtensionText;

// Native functions declared by the extension text.
inline constexpr std::string_view kNativeCall = "call";
inline constexpr std::string_view kNativeRegister = "register";

// Render process -> browser process: (name, JSON parameters, page call id).
inline constexpr std::string_view kCallCppFunction = "CallCppFunction";
// Browser process -> render process: (page call id, error flag, JSON result).
inline constexpr std::string_view kExecuteJsCallback = "ExecuteJsCallback";
// Browser process -> render process:
// (name, JSON parameters, native callback id, frame id or negative for main,
//  high part of the frame id). See FrameIdArgs.
inline constexpr std::string_view kCallJsFunction = "CallJsFunction";
// Render process -> browser process: (JSON result, native callback id).
inline constexpr std::string_view kExecuteCppCallback = "ExecuteCppCallback";
// Render process -> browser process: (focused element is editable).
inline constexpr std::string_view kFocusedNodeChanged = "FocusedNodeChanged";

// Parameters sent when a page gives only a callback.
inline constexpr std::string_view kEmptyParameters = "{}";

// Exception texts of the native "call" and "register".
inline constexpr std::string_view kInvalidArguments = "Invalid arguments.";
inline constexpr std::string_view kFailedToCallFormat = "Failed to call function %s.";
inline constexpr std::string_view kFailedToRegister = "Failed to register function.";

// The target frame of "CallJsFunction" as two 32-bit arguments. The engine's
// frame identifiers are 64-bit (the render process's number sits in the high
// half), so position 3 alone cannot carry them: it holds the low 31 bits, or
// -1 for the main frame, and position 4 the bits above. An identifier below
// 2^31 thus travels unchanged in position 3 with 0 in position 4.
struct FrameIdArgs {
  int32_t low = -1;
  int32_t high = 0;
};
// Negative |frame_id|: the main frame.
FrameIdArgs EncodeFrameId(int64_t frame_id);
// -1 for the main frame, else the identifier EncodeFrameId was given.
int64_t DecodeFrameId(int32_t low, int32_t high);

// Result of the error reply for a name without a native function.
inline constexpr std::string_view kFunctionDoesNotExist = R"({"message":"Function does not exist."})";

}  // namespace dor_eved::bridge
