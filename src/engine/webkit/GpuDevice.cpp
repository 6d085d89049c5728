#include "engine/webkit/GpuDevice.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

namespace engine {

bool HasGpuRenderNode(const std::string& dri_folder) {
  GDir* dir = g_dir_open(dri_folder.c_str(), 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, "renderD")) continue;
    // One the player may not open (not in the "render" group) leaves WebKit
    // on the software GL all the same.
    std::string path = dri_folder + "/" + name;
    if (g_access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

}  // namespace engine
