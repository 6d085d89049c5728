#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Which files of the Flash runtime folder a page may read, and as what.
// Pure functions over paths; no WebKit.

// The folder that holds the Flash runtime: the plug-in path switch's value
// (a file name, Windows separators allowed) resolved against |runtime_dir|,
// without its last component. Empty when |plugin_path| is empty.
std::string FlashFolderFromSwitch(const std::string& runtime_dir, const std::string& plugin_path);

// The file inside |folder| that the request path |uri_path| (as it stands in
// the address, still percent-encoded, starting with "/") names. Nothing when
// the path leads outside the folder in any spelling ("..", "%2e%2e", "\",
// "//", NUL), names the folder itself or a directory, or does not exist.
// Symbolic links are followed and must stay inside the folder too.
std::optional<std::string> ResolveFlashFile(const std::string& folder, std::string_view uri_path);

// The content type a page needs for |path|: WebAssembly must come as
// "application/wasm" or streaming compilation fails.
const char* FlashContentType(std::string_view path);

}  // namespace engine
