#pragma once

#include <string>

// What the player asked for on the command line. Started by the engine (its
// "--type=" switch), the process is one of the engine's sub-processes and the
// engine reads its own switches; nothing else is looked at then.
struct CommandLine {
  enum class Action {
    kRun,         // Run the client for |profile| (empty: the default account).
    kSubProcess,  // An engine sub-process.
    kHelp,        // Print the usage and end.
    kVersion,     // Print the version and end.
    kSetId,       // Write the account's identity file and end.
    kRefused,     // Print |error| and the usage on standard error and end.
  };

  Action action = Action::kRun;
  std::u16string profile;
  std::u16string uid;        // kSetId only.
  std::u16string file_name;  // kSetId only; with |has_file_name| when given.
  bool has_file_name = false;
  std::string error;
};

// Reads argv[1] onwards; argv[0] is the program.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts printed for --help and --version.
std::string UsageText();
std::string VersionText();

// Carries out the actions that end at once (help, version, identity, refusal)
// and answers the process's exit code: 0, 1 when the identity cannot be
// written, 2 for a refused command line.
int RunCommandLineAction(const CommandLine& line);
