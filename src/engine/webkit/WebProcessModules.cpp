#include "engine/webkit/WebProcessModules.h"

#include <gio/gio.h>
#include <gmodule.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// The entry points WebKit looks for in an extension module.
constexpr const char* kEntryPoints[] = {"webkit_web_extension_initialize_with_user_data",
                                        "webkit_web_extension_initialize"};

std::vector<std::string> ModulesIn(const std::string& folder) {
  std::vector<std::string> modules;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return modules;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_suffix(name, ".so")) modules.push_back(folder + "/" + name);
  }
  g_dir_close(dir);
  std::sort(modules.begin(), modules.end());
  return modules;
}

bool CheckModule(const std::string& path, std::string* why) {
  // Symbols are bound now, as a web process would need them, and kept local
  // so nothing of the module's leaks into this process's namespace.
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!module) {
    *why = "The web-process module " + path + " cannot be loaded: " + g_module_error();
    return false;
  }
  bool has_entry = false;
  for (const char* entry : kEntryPoints) {
    gpointer symbol = nullptr;
    has_entry = has_entry || g_module_symbol(module, entry, &symbol);
  }
  // Its code stays mapped: unloading a module whose constructors ran is not
  // safe, and it costs nothing to keep.
  g_module_make_resident(module);
  g_module_close(module);
  if (!has_entry) *why = "The web-process module " + path + " has no WebKit extension entry point";
  return has_entry;
}

}  // namespace

bool CheckWebProcessModules(const std::string& folder, std::string* why) {
  for (const std::string& path : ModulesIn(folder)) {
    if (!CheckModule(path, why)) return false;
  }
  return true;
}

}  // namespace engine
