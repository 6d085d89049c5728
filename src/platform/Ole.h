#pragma once

namespace platform {

// The desktop's component-object initialisation. This system has none to do,
// so both calls succeed and change nothing; they keep their place in the
// start-up order so that a port to a system that needs them has one.
// Results follow the usual convention: negative means failure.
long OleInitialize();
void OleUninitialize();

}  // namespace platform
