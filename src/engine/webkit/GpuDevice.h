#pragma once

#include <string>

namespace engine {

// Whether the machine has a GPU that WebKit can draw with: a DRM render node
// ("renderD*") in |dri_folder| that this user may open. Without one (a
// virtual machine, a remote desktop, Xvfb) WebKit's compositing runs on a
// software GL (Mesa's llvmpipe), which costs a web process more memory and
// CPU than painting its page directly.
bool HasGpuRenderNode(const std::string& dri_folder = "/dev/dri");

}  // namespace engine
