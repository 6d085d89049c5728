/*
 * Rewrites extension scripts once, when they are registered, and runs the result in each context
 * passed to InstallAll. Registration appends to one process-wide list and installation walks it in
 * order, so a later script can use what an earlier one defined. A context that was already set up
 * does not receive extensions registered afterwards.
 */
#include "engine/render/ScriptExtension.h"

#include <regex>

#include "engine/EngineLog.h"
#include "engine/webkit/GObjectPtr.h"
#include "engine/render/ScriptValue.h"

namespace engine {
namespace {

std::vector<ScriptExtension>& Extensions() {
  static std::vector<ScriptExtension> extensions;
  return extensions;
}

}  // namespace

// Example: "native function Foo(a);" becomes "var Foo = <binding_>.Foo;" and Foo joins natives_.
// Text between declarations is copied unchanged.
ScriptExtension::ScriptExtension(std::string name, const std::string& code, CefRefPtr<CefV8Handler> handler)
    : name_(std::move(name)), handler_(handler) {
  // The list size keeps the names of two extensions apart even when their random numbers coincide.
  binding_ = "__kestrune_native_" + std::to_string(Extensions().size()) + "_" +
             std::to_string(g_random_int_range(100000, 999999));
  static const std::regex kDeclaration(R"(native\s+function\s+([A-Za-z_$][\w$]*)\s*\([^)]*\)\s*;)");
  std::string rest = code;
  std::smatch match;
  while (std::regex_search(rest, match, kDeclaration)) {
    std::string native = match[1].str();
    natives_.push_back(native);
    script_ += match.prefix().str() + "var " + native + " = " + binding_ + "." + native + ";";
    // Keep the line count, so errors point at the lines of the text as given.
    for (char c : match[0].str())
      if (c == '\n') script_ += '\n';
    // str() copies the suffix before the assignment replaces the text that match points into;
    // match must not be read after this.
    rest = match.suffix().str();
  }
  script_ += rest;
}

bool ScriptExtension::Register(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  if (code.empty()) return false;
  Extensions().emplace_back(name.ToString(), code.ToString(), handler);
  return true;
}

void ScriptExtension::InstallAll(JSCContext* context) {
  for (const auto& extension : Extensions()) extension.Install(context);
}

void ScriptExtension::Install(JSCContext* context) const {
  auto natives = GObjectPtr<JSCValue>::Adopt(jsc_value_new_object(context, nullptr, nullptr));
  for (const auto& native : natives_) {
    // Without a handler the object stays empty: the script still runs, but its native names are
    // undefined.
    if (!handler_) break;
    auto function = GObjectPtr<JSCValue>::Adopt(NewNativeFunction(context, native, handler_));
    jsc_value_object_set_property(natives.get(), native.c_str(), function.get());
  }
  // Handed over through a temporary global property that is deleted at once.
  std::string carrier = binding_ + "_carrier";
  jsc_context_set_value(context, carrier.c_str(), natives.get());
  // This has to run before script_, whose rewritten declarations read the binding. The const takes
  // the object first, so deleting the carrier does not lose it.
  std::string bind = "const " + binding_ + " = globalThis." + carrier + "; delete globalThis." + carrier + ";";
  g_object_unref(jsc_context_evaluate(context, bind.c_str(), bind.size()));
  std::string uri = "extension://" + name_;
  auto result = GObjectPtr<JSCValue>::Adopt(
      jsc_context_evaluate_with_source_uri(context, script_.c_str(), script_.size(), uri.c_str(), 1));
  CefString exception;
  // Taking the exception also clears it, so a failing extension is logged and the next one starts
  // without a pending error.
  if (TakeException(context, &exception))
    LogEngine("ERROR", "Extension " + name_ + " failed: " + exception.ToString());
}

}  // namespace engine

bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  return engine::ScriptExtension::Register(extension_name, javascript_code, handler);
}
