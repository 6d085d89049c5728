/*
 * Turns argv into a program, a list of switches and a list of plain arguments, and back again.
 * Switches are kept as an append-only list of pairs, so repeats and their order survive; lookups
 * scan that list.
 */
#include "engine/CefCommandLine.h"

#include <string_view>

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new CefCommandLine();
}

// Splits at the first equals sign: "--a=b=c" becomes switch "a" with value "b=c", and "--a" gets
// an empty value. With no argv the result is an empty command line.
CefRefPtr<CefCommandLine> CefCommandLine::CreateFromArgv(int argc, const char* const* argv) {
  CefRefPtr<CefCommandLine> line = new CefCommandLine();
  if (argc > 0 && argv && argv[0]) line->SetProgram(argv[0]);
  bool only_arguments = false;
  for (int i = 1; i < argc && argv; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    // A bare "--" is too short to be a switch, lands here and makes everything after it an
    // argument, so "-- --x" yields the argument "--x". "-x" is an argument too.
    if (only_arguments || arg.size() < 3 || arg.substr(0, 2) != "--") {
      only_arguments = only_arguments || arg == "--";
      if (arg != "--") line->AppendArgument(std::string(arg));
      continue;
    }
    arg.remove_prefix(2);
    size_t equals = arg.find('=');
    if (equals == std::string_view::npos)
      line->AppendSwitch(std::string(arg));
    else
      line->AppendSwitchWithValue(std::string(arg.substr(0, equals)), std::string(arg.substr(equals + 1)));
  }
  return line;
}

void CefCommandLine::AppendSwitch(const CefString& name) {
  switches_.emplace_back(name, CefString());
}

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  switches_.emplace_back(name, value);
}

void CefCommandLine::AppendArgument(const CefString& argument) {
  arguments_.push_back(argument);
}

bool CefCommandLine::HasSwitch(const CefString& name) const {
  for (const auto& entry : switches_)
    if (entry.first == name) return true;
  return false;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const {
  CefString value;
  // There is no early exit, so the last match wins: "--a=1 --a=2" gives "2", and a further plain
  // "--a" gives empty.
  for (const auto& entry : switches_)
    if (entry.first == name) value = entry.second;
  return value;
}

// The program takes the first slot even when empty. Switches come before arguments, so "x --a" is
// returned as "--a x", and "--a=" as "--a".
std::vector<std::string> CefCommandLine::GetArgv() const {
  std::vector<std::string> argv{program_.ToString()};
  for (const auto& [name, value] : switches_)
    argv.push_back("--" + name.ToString() + (value.empty() ? "" : "=" + value.ToString()));
  for (const auto& argument : arguments_) argv.push_back(argument.ToString());
  return argv;
}
