// kestrune-layout: checks, prints and renders the client's layout documents.
//
//   kestrune-layout check  [--theme DIR] FILE
//   kestrune-layout tree   [--theme DIR] [--size W,H] FILE
//   kestrune-layout render [--theme DIR] --size W,H FILE -o OUT.png
//     (painted inside the window's shadow box when the shadow is attached)
//   kestrune-layout value  KIND TEXT
//   kestrune-layout string [--lang FILE] ID...

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LayoutCommands.h"
#include "platform/Text.h"

namespace {

using layout_tool::kExitUsage;
using layout_tool::Options;

constexpr char kUsage[] =
    "usage:\n"
    "  kestrune-layout check  [--theme DIR] FILE\n"
    "  kestrune-layout tree   [--theme DIR] [--size W,H] FILE\n"
    "  kestrune-layout render [--theme DIR] --size W,H FILE -o OUT.png\n"
    "  kestrune-layout value  bool|int|pair|rect|length|color|image TEXT\n"
    "  kestrune-layout string [--lang FILE] ID...\n"
    "FILE is relative to the theme folder (default: resources/themes/default\n"
    "beside this program) or absolute.\n";

int Usage() {
  // Goes to standard error, so that standard output holds only results.
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// "W,H" with two non-negative decimal numbers.
std::optional<ui::Size> ParseSize(std::string_view text) {
  const size_t comma = text.find(',');
  // Splits at the first comma: "800,600" gives "800" and "600". A second comma ends up in the
  // height and is refused there as a non-digit.
  if (comma == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    // At most six digits, so the largest value is 999999 and the sum below cannot overflow an int.
    // An empty part, as in "800,", is refused too.
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      // "428" grows as 4, 42, 428.
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const auto width = number(text.substr(0, comma));
  const auto height = number(text.substr(comma + 1));
  if (!width || !height) return std::nullopt;
  return ui::Size{*width, *height};
}

// The options a command accepts.
struct Accepted {
  // RunDocumentCommand fills these by position, so their order must not change without changing it
  // there.
  bool theme = false;
  bool size = false;
  bool output = false;
  bool lang = false;
};

// Reads options and positional arguments; false on anything unexpected.
bool ParseArguments(const std::vector<std::string>& args, const Accepted& accepted, Options* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option without its value, or one the command does not accept, matches none of the option
    // branches and is refused by the dash test further down.
    const bool has_value = i + 1 < args.size();
    if (arg == "--theme" && accepted.theme && has_value) {
      // Stepping |i| here keeps the value from being read again as an argument. A repeated option
      // overwrites the earlier value.
      options->theme = platform::FromUtf8(args[++i]);
    } else if (arg == "--lang" && accepted.lang && has_value) {
      options->lang = platform::FromUtf8(args[++i]);
    } else if (arg == "--size" && accepted.size && has_value) {
      options->size = ParseSize(args[++i]);
      if (!options->size) return false;
    } else if (arg == "-o" && accepted.output && has_value) {
      // The value is taken as it is, even if it starts with a dash.
      options->output = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and counts as positional.
      return false;
    } else {
      options->files.push_back(arg);
    }
  }
  return true;
}

int RunDocumentCommand(const std::string& command, const std::vector<std::string>& args) {
  Options options;
  // In order: theme, size, output, lang. So check takes only --theme, tree adds --size, and render
  // adds -o.
  const Accepted accepted{true, command != "check", command == "render", false};
  if (!ParseArguments(args, accepted, &options) || options.files.size() != 1) return Usage();
  if (command == "check") return layout_tool::RunCheck(options);
  if (command == "tree") return layout_tool::RunTree(options);
  // Only render gets here, and it needs both; RunRender dereferences the size without a check.
  if (!options.size || options.output.empty()) return Usage();
  return layout_tool::RunRender(options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // With just a command name the range is empty, which argc >= 2 makes valid.
  const std::vector<std::string> args(argv + 2, argv + argc);

  if (command == "check" || command == "tree" || command == "render") return RunDocumentCommand(command, args);
  if (command == "value") {
    // Does not go through ParseArguments, so a text such as -5 is accepted as a value.
    if (args.size() != 2) return Usage();
    const int code = layout_tool::RunValue(args[0], args[1]);
    return code == kExitUsage ? Usage() : code;
  }
  if (command == "string") {
    Options options;
    Accepted accepted;
    accepted.lang = true;
    // Needs at least one id, and each positional argument is one.
    if (!ParseArguments(args, accepted, &options) || options.files.empty()) return Usage();
    return layout_tool::RunString(options);
  }
  return Usage();
}
