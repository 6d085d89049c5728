/*
 * Tells whether a folder has an entry whose name starts with "renderD", such as "renderD128"; a
 * folder that cannot be opened counts as having none.
 */
#include "engine/GpuDevice.h"

#include <glib.h>

namespace engine {

bool HasGpuRenderNode(const std::string& dri_folder) {
  GDir* dir = g_dir_open(dri_folder.c_str(), 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

}  // namespace engine
