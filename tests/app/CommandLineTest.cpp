/*
 * Checks how command-line arguments turn into an action, its values or an error, and what the
 * usage and version texts contain. Argument lists go through one helper that puts a program name
 * in front, as in a real argv. A table covers the choice of action, and separate tests cover the
 * identity values and the texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Text.h"

namespace {

using Action = CommandLine::Action;

// The list is taken by value, so the insertion leaves the caller's row unchanged; an empty list
// still gives a count of 1.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "kestrune");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, Actions) {
  // Declared before the table because a row keeps its c_str() pointer. At 65 characters the name
  // must be refused.
  const std::string too_long(65, 'a');
  struct Case {
    std::vector<const char*> args;
    Action action;
    std::u16string profile;
  } cases[] = {
      {{}, Action::kRun, u""},
      {{"--profile", "alt_2"}, Action::kRun, u"alt_2"},
      {{"--profile=alt-2"}, Action::kRun, u"alt-2"},
      {{"--help"}, Action::kHelp, u""},
      {{"-h", "--profile", "x"}, Action::kHelp, u"x"},
      {{"--version"}, Action::kVersion, u""},
      {{"--version", "--help"}, Action::kHelp, u""},
      {{"--profile", "alt", "--set-id", "10086"}, Action::kSetId, u"alt"},
      {{"--set-id=10086", "--filename", "s1"}, Action::kSetId, u""},
      // The engine's own sub-processes: whatever else is there belongs to it.
      {{"--type=renderer", "--bogus"}, Action::kSubProcess, u""},
      // Refused: unknown options and arguments, missing values, names that
      // are not one plain folder name.
      {{"--bogus"}, Action::kRefused, u""},
      {{"alt"}, Action::kRefused, u""},
      {{"--profiles=alt"}, Action::kRefused, u""},
      {{"--profile"}, Action::kRefused, u""},
      {{"--profile="}, Action::kRefused, u""},
      {{"--profile", "../alt"}, Action::kRefused, u""},
      {{"--profile", "a b"}, Action::kRefused, u""},
      {{"--profile", too_long.c_str()}, Action::kRefused, u""},
      {{"--filename", "s1"}, Action::kRefused, u""},
      {{"--set-id"}, Action::kRefused, u""},
  };
  for (const auto& c : cases) {
    // Joins the arguments to identify the failing row, e.g. "--version --help ".
    std::string shown;
    for (const char* arg : c.args) shown += std::string(arg) + " ";
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    // A refused line must carry an error text; its profile is not compared.
    if (c.action == Action::kRefused) {
      EXPECT_FALSE(line.error.empty()) << shown;
    } else {
      EXPECT_EQ(line.profile, c.profile) << shown;
    }
  }
}

TEST(CommandLineTest, IdentityValues) {
  CommandLine line = Parse({"--profile", "alt", "--set-id", " 10 086 ", "--filename=s1"});
  // The spaces must survive parsing unchanged.
  EXPECT_EQ(line.uid, u" 10 086 ");
  EXPECT_EQ(line.file_name, u"s1");
  EXPECT_TRUE(line.has_file_name);
  EXPECT_FALSE(Parse({"--set-id", ""}).has_file_name);
  EXPECT_EQ(Parse({"--set-id", ""}).action, Action::kSetId);  // An empty id forgets the old one.
}

TEST(CommandLineTest, Texts) {
  EXPECT_NE(UsageText().find("--profile NAME"), std::string::npos);
  EXPECT_NE(UsageText().find("--set-id UID"), std::string::npos);
  EXPECT_EQ(VersionText(), std::string("kestrune ") + KESTRUNE_VERSION + "\n");
}

}  // namespace
