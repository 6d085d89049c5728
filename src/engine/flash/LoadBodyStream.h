#pragma once

#include <gio/gio.h>

namespace engine {

// A buffered stream over a load's body whose reads and close asked for
// asynchronously run on the asking thread. GIO's buffered stream reads
// asynchronously on one of its pool threads, with blocking reads of the
// body; libsoup's streams (its connection's reader, its cache's writer)
// belong to the session's thread, and such reads raced it (a use after free
// in the cache). Here a read takes what the buffer holds, or fills it with
// the body's own asynchronous read first.
GBufferedInputStream* NewLoadBodyStream(GInputStream* body, gsize buffer_size);

}  // namespace engine
