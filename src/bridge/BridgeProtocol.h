#pragma once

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
// (name, JSON parameters, native callback id, frame id or negative for main).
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

// Result of the error reply for a name without a native function.
inline constexpr std::string_view kFunctionDoesNotExist = R"({"message":"Function does not exist."})";

}  // namespace dor_eved::bridge
