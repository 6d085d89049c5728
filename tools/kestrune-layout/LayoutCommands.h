#pragma once

#include <optional>
#include <string>
#include <vector>

#include "skin/values/Geometry.h"

namespace layout_tool {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  std::u16string theme;            // theme folder; the shipped one when empty
  std::u16string lang;             // language strings file; the shipped one when empty
  std::optional<ui::Size> size;    // --size W,H
  std::string output;              // -o OUT.png
  std::vector<std::string> files;  // positional arguments
};

// Each prints to standard output (errors of the document too) and returns
// the exit code. Building a document lists what the client would skip on
// standard error. "check" fails where the client's load fails: a reading
// error, a build over the limits, or no control from a document that is not
// the global resource document.
int RunCheck(const Options& options);
int RunTree(const Options& options);
int RunRender(const Options& options);
int RunString(const Options& options);
// KIND is one of bool, int, pair, rect, length, color, image; kExitUsage
// for any other.
int RunValue(const std::string& kind, const std::string& text);

}  // namespace layout_tool
