#pragma once

#include <gio/gio.h>

namespace engine {

// Makes |klass|'s asynchronous close run its own close on the asking thread.
// GIO's runs it on a pool thread, and a load's streams belong to libsoup's
// thread.
void UseSameThreadClose(GInputStreamClass* klass);

}  // namespace engine
