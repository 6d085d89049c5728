/*
 * Stateless pair of calls; initialisation returns zero, which counts as success.
 */
#include "platform/Ole.h"

namespace platform {

long OleInitialize() { return 0; }
void OleUninitialize() {}

}  // namespace platform
