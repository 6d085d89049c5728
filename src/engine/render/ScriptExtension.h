#pragma once

#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "engine/CefV8.h"

namespace engine {

// Script registered with CefRegisterExtension, run in every new script
// context of the default world. Its "native function NAME(...);"
// declarations become "var NAME = <hidden>.NAME;": NAME is bound where the
// declaration stands, to a native function that calls the handler. The
// hidden object is a global lexical binding of a name pages cannot guess,
// so nothing new shows on the page's global object. Render thread only.
class ScriptExtension {
 public:
  ScriptExtension(std::string name, const std::string& code, CefRefPtr<CefV8Handler> handler);

  static bool Register(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);
  // Runs every registered extension in |context|.
  static void InstallAll(JSCContext* context);

  void Install(JSCContext* context) const;
  // The script as it runs, after the native declarations were rewritten.
  const std::string& script() const { return script_; }
  const std::vector<std::string>& natives() const { return natives_; }

 private:
  std::string name_;
  std::string binding_;  // the hidden lexical name
  std::string script_;
  std::vector<std::string> natives_;
  CefRefPtr<CefV8Handler> handler_;
};

}  // namespace engine
