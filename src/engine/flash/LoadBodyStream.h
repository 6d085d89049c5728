#pragma once

#include <gio/gio.h>

namespace engine {

// A buffered stream over a load's body, handed to WebKit, whose reads and
// close asked for asynchronously run on the asking thread. GIO's buffered
// stream reads asynchronously on one of its pool threads, with blocking
// reads of the body, and behind the body lies libsoup's cache writer, which
// is not thread safe: such reads raced the UI thread's writes into the
// cache (a use after free). Here a read takes what the buffer holds, or
// fills it with the body's own asynchronous read first.
GBufferedInputStream* NewLoadBodyStream(GInputStream* body, gsize buffer_size);

}  // namespace engine
