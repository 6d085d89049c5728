/*
 * Turns the program's arguments into a CommandLine and carries out the actions that end at once.
 * ParseCommandLine looks for the engine's switch first, then has ReadOptions fill the fields from
 * a table of options, and last checks the rules that span several options. An error in either of
 * the last two steps becomes a kRefused result. RunCommandLineAction takes the finished
 * CommandLine, prints a text or has SetId write the identity file, and returns the exit code.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

#include "platform/IdentityFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include "platform/Text.h"
#include "platform/UserFolders.h"

namespace {

constexpr std::string_view kSubProcessSwitch = "--type=";

// The options that take a value, given as "--name VALUE" or "--name=VALUE".
struct ValueOption {
  std::string_view name;
  // A pointer to member, so one assignment in ReadOptions can fill whichever field the matched row
  // names.
  std::u16string CommandLine::*field;
};

// A new row is enough to have a value read and stored; an option that must be known as given, even
// when empty, also needs its flag set in ReadOptions.
constexpr ValueOption kValueOptions[] = {
    {"--profile", &CommandLine::profile},
    {"--set-id", &CommandLine::uid},
    {"--filename", &CommandLine::file_name},
};

// Starts from a fresh CommandLine, so nothing read before the error reaches the caller.
CommandLine Refused(std::string error) {
  CommandLine refused;
  refused.action = CommandLine::Action::kRefused;
  refused.error = std::move(error);
  return refused;
}

bool IsSubProcess(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::string_view(argv[i]).substr(0, kSubProcessSwitch.size()) == kSubProcessSwitch) return true;
  }
  return false;
}

// The value of option |name| at argv[*i], moving *i past it; false when it has none.
bool TakeValue(std::string_view arg, std::string_view name, int argc, const char* const* argv, int* i,
               std::string* value) {
  // Relies on the match made in ReadOptions: an argument longer than the name has "=" right after
  // it. "--set-id=42" with the 8-character name gives substr(9), "42"; "--set-id=" gives an empty
  // value, which still counts as given.
  if (arg.size() > name.size()) {
    *value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  // The next argument is taken whatever it looks like, so "--profile --help" names the account
  // "--help". Moving *i here keeps the caller's loop from reading the value again as an option.
  if (*i + 1 >= argc || !argv[*i + 1]) return false;
  *value = argv[++*i];
  return true;
}

// Fills |line| from the options; an error message, empty when all were read.
std::string ReadOptions(int argc, const char* const* argv, CommandLine* line, bool* profile_given, bool* set_id) {
  for (int i = 1; i < argc; ++i) {
    // A null argument becomes an empty one, which matches no option and is refused as unknown.
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") {
      // Reading goes on after this, so an unknown option later on the line still turns the call
      // into a refusal.
      line->action = CommandLine::Action::kHelp;
      continue;
    }
    if (arg == "--version") {
      // Help wins over version in either order: a later --help overwrites kVersion, and a later
      // --version leaves kHelp alone.
      if (line->action != CommandLine::Action::kHelp) line->action = CommandLine::Action::kVersion;
      continue;
    }
    const ValueOption* option = nullptr;
    for (const auto& candidate : kValueOptions) {
      // The character after the name must be "=", so "--profiles" is not taken for "--profile".
      if (arg == candidate.name || (arg.substr(0, candidate.name.size()) == candidate.name &&
                                    arg.size() > candidate.name.size() && arg[candidate.name.size()] == '='))
        option = &candidate;
    }
    if (!option) return "unknown option: " + std::string(arg);
    std::string value;
    if (!TakeValue(arg, option->name, argc, argv, &i, &value))
      return "the option " + std::string(option->name) + " needs a value";
    // A repeated option overwrites the earlier value, so the last one counts.
    line->*(option->field) = platform::FromUtf8(value);
    if (option->field == &CommandLine::profile) *profile_given = true;
    if (option->field == &CommandLine::uid) *set_id = true;
    if (option->field == &CommandLine::file_name) line->has_file_name = true;
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Must come before ReadOptions, which would refuse the engine's own switches as unknown.
  if (IsSubProcess(argc, argv)) {
    line.action = CommandLine::Action::kSubProcess;
    return line;
  }
  bool profile_given = false;
  bool set_id = false;
  std::string error = ReadOptions(argc, argv, &line, &profile_given, &set_id);
  if (!error.empty()) return Refused(error);
  // Help and version end here, before the checks below, so "--help --filename x" shows the help
  // although --set-id is absent.
  if (line.action != CommandLine::Action::kRun) return line;
  // An empty name too: the default account is the one started without the option.
  if (profile_given && !platform::IsProfileName(line.profile))
    return Refused("the account name \"" + platform::ToUtf8(line.profile) +
                   "\" is not a plain name: use 1 to 64 letters, digits, \"-\" or \"_\"");
  if (line.has_file_name && !set_id) return Refused("the option --filename goes with --set-id");
  if (set_id) line.action = CommandLine::Action::kSetId;
  return line;
}

// Also printed after a refusal. The 64-character limit on names is repeated in ParseCommandLine's
// message, while platform::IsProfileName decides; keep the three in step.
std::string UsageText() {
  return "Usage: kestrune [--profile NAME]\n"
         "       kestrune [--profile NAME] --set-id UID [--filename NAME]\n"
         "Play Kestrune in its own windows.\n"
         "\n"
         "  --profile NAME    play the account NAME: its own identity, login and game data,\n"
         "                    and its own windows beside those of other accounts\n"
         "                    (NAME: up to 64 letters, digits, \"-\" or \"_\")\n"
         "  --set-id UID      save UID as the identity of the account (the default one\n"
         "                    without --profile) and end\n"
         "  --filename NAME   with --set-id: the identity's file name as well\n"
         "  -h, --help        show this help and end\n"
         "  --version         show the version and end\n"
         "\n"
         "Starting an account that already runs brings its windows to the front.\n"
         "\n"
         "Keys of the game window (before the game sees them):\n"
         "  Ctrl+= / Ctrl++ / Ctrl+wheel up    zoom the game in (up to 300 %)\n"
         "  Ctrl+- / Ctrl+wheel down           zoom the game out (down to 50 %)\n"
         "  Ctrl+0                             the game at 100 %\n"
         "  F5 / Ctrl+F5                       reload the game (Ctrl: past the cache)\n"
         "  Ctrl+Alt+S                         save a screenshot in Pictures/Kestrune\n"
         "  Ctrl+M                             mute or unmute the game\n"
         "Zoom is kept per account and game site, the mute per account.\n";
}

std::string VersionText() { return std::string("kestrune ") + KESTRUNE_VERSION + "\n"; }

namespace {

int SetId(const CommandLine& line) {
  std::u16string path = platform::OwnConfigFile(platform::GetProgramFolder(), line.profile);
  if (path.empty()) {
    std::fputs("kestrune: no folder for the identity: neither HOME nor XDG_CONFIG_HOME is set\n", stderr);
    return 1;
  }
  // The file name the account had stays unless a new one is given: the one
  // of the file a start reads now, which before the first --set-id is the
  // identity shipped with the program.
  std::u16string file_name =
      line.has_file_name ? line.file_name
                         : platform::GetPrivateProfileString(
                               u"vopa", u"filename", u"", platform::ConfigFile(platform::GetProgramFolder(), line.profile));
  std::string error;
  // With "--filename=" the name passed here is empty and the previous one is not looked up,
  // because has_file_name and not the text decides.
  if (!platform::WriteIdentityFile(path, line.uid, file_name, &error)) {
    std::fprintf(stderr, "kestrune: the identity was not saved: %s\n", error.c_str());
    return 1;
  }
  // The temporary strings behind these c_str() calls live until printf returns, so they must stay
  // inside this one expression.
  std::printf("Saved the identity of %s in %s\n",
              line.profile.empty() ? "the default account" : ("the account " + platform::ToUtf8(line.profile)).c_str(),
              platform::ToUtf8(path).c_str());
  return 0;
}

}  // namespace

int RunCommandLineAction(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kSetId:
      return SetId(line);
    case CommandLine::Action::kRefused:
      // The reason and the usage go to standard error, which leaves standard output to text the
      // player asked for.
      std::fprintf(stderr, "kestrune: %s\n%s", line.error.c_str(), UsageText().c_str());
      return 2;
    // main handles these two itself and does not pass them here; listing them without a default
    // lets the compiler warn when a new Action is left out.
    case CommandLine::Action::kRun:
    case CommandLine::Action::kSubProcess:
      break;
  }
  return 0;
}
