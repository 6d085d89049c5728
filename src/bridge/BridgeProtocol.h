#pragma once

#include <cstddef>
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

// Identifiers are 64-bit and travel as two 32-bit arguments (IdArgs): the
// low part at the position the identifier always had, the high part at a
// position of its own after the others.

// Render process -> browser process:
// (name, JSON parameters, page call id, high part of the page call id).
inline constexpr std::string_view kCallCppFunction = "CallCppFunction";
// Browser process -> render process:
// (page call id, error flag, JSON result, high part of the page call id).
inline constexpr std::string_view kExecuteJsCallback = "ExecuteJsCallback";
// Browser process -> render process:
// (name, JSON parameters, native callback id, frame id or negative for main,
//  high part of the frame id, high part of the native callback id).
inline constexpr std::string_view kCallJsFunction = "CallJsFunction";
// Render process -> browser process, for every "CallJsFunction":
// (JSON result, native callback id, high part of the native callback id).
// An empty result: the page function gave no object (or was not found), and
// the native callback is dropped unrun.
inline constexpr std::string_view kExecuteCppCallback = "ExecuteCppCallback";
// Render process -> browser process: (focused element is editable).
inline constexpr std::string_view kFocusedNodeChanged = "FocusedNodeChanged";

// Parameters sent when a page gives only a callback.
inline constexpr std::string_view kEmptyParameters = "{}";

// Exception texts of the native "call" and "register".
inline constexpr std::string_view kInvalidArguments = "Invalid arguments.";
inline constexpr std::string_view kFailedToCallFormat = "Failed to call function %s.";
inline constexpr std::string_view kFailedToRegister = "Failed to register function.";

// A 64-bit identifier as two 32-bit arguments: the low 31 bits, or -1 for
// "none" (a negative identifier: the main frame as a target), and the bits
// above. An identifier below 2^31 thus travels unchanged in the first with 0
// in the second, and a sender that leaves the second out (a list answers 0
// there) is read right. Frame identifiers need it (the engine's are 64-bit),
// and the call counters of both halves never wrap: an identifier is never
// used twice in a browser's life.
struct IdArgs {
  int32_t low = -1;
  int32_t high = 0;
};
IdArgs EncodeId(int64_t id);
// -1 for "none", else the identifier EncodeId was given.
int64_t DecodeId(int32_t low, int32_t high);

// Largest bridge message a page may send: function name and parameters (or
// a page function's answer) in UTF-8, far above any real use. A larger call
// fails with "Invalid arguments." and sends nothing.
inline constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;
// The size of |text| in UTF-8, without converting it.
size_t Utf8Size(std::u16string_view text);
// Whether a page call of |name| with |params| stays within kMaxMessageBytes.
bool FitsInMessage(std::u16string_view name, std::u16string_view params);

// Result of the error reply for a name without a native function.
inline constexpr std::string_view kFunctionDoesNotExist = R"({"message":"Function does not exist."})";

}  // namespace dor_eved::bridge
