#pragma once

#include <gio/gio.h>

#include <functional>

namespace engine {

// Asks that |reached| run once everything the stream delivered before the
// ask has reached the page's process (or the page is gone).
using PageReach = std::function<void(std::function<void()> reached)>;

// A load's body as WebKit reads it, paced by its page. WebKit reads a
// scheme's answer as fast as it is given and queues for the page's process
// whatever that process has not yet taken: a fast site filled the client
// with hundreds of MB. This stream lets at most a window of bytes be on the
// way: it asks |reach| after each step of bytes, and parks a read while a
// full window is unconfirmed. Reads go to |body|'s own asynchronous read.
GInputStream* NewPacedStream(GInputStream* body, PageReach reach);

// The pacing's sizes, for tests.
inline constexpr gsize kPacedStep = 1 << 20;
inline constexpr gsize kPacedWindow = 4 * kPacedStep;

}  // namespace engine
