#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// A process command line: a program, switches ("--name" or "--name=value")
// in the order they were given, and the other arguments. Not thread-safe: the
// engine hands it to the application object on the thread that starts it.
class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefCommandLine> CreateCommandLine();
  // Parsed from |argv|; argv[0] is the program.
  static CefRefPtr<CefCommandLine> CreateFromArgv(int argc, const char* const* argv);

  void AppendSwitch(const CefString& name);
  void AppendSwitchWithValue(const CefString& name, const CefString& value);
  void AppendArgument(const CefString& argument);

  bool HasSwitch(const CefString& name) const;
  // The value of the last occurrence of |name|; empty when absent or plain.
  CefString GetSwitchValue(const CefString& name) const;
  // Every switch with its value, in order.
  const std::vector<std::pair<CefString, CefString>>& GetSwitches() const { return switches_; }
  const std::vector<CefString>& GetArguments() const { return arguments_; }
  CefString GetProgram() const { return program_; }
  void SetProgram(const CefString& program) { program_ = program; }
  // The command line as argv strings: program, "--name[=value]"..., arguments.
  std::vector<std::string> GetArgv() const;

 private:
  CefString program_;
  std::vector<std::pair<CefString, CefString>> switches_;
  std::vector<CefString> arguments_;

  IMPLEMENT_REFCOUNTING(CefCommandLine);
};
