#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>

#include "engine/webkit/GObjectPtr.h"

namespace engine {

// A GIOStream over a WebSocket's connection that gives the relay the flow
// control libsoup's WebSocket lacks (it has neither a read pause nor a count
// of its queued output):
//  - reading can be paused: the stream then has nothing to read and its
//    sources stay quiet, so libsoup takes no more frames and the page's TCP
//    window fills up instead of the relay's memory;
//  - every byte written to the connection is reported to an observer.
//  - a message the page sends can be bounded, all its fragments together
//    (MessageMeter): reading stops for good before the frame that would
//    take it past the limit reaches libsoup.
// It also reads ahead up to 32 KiB, since libsoup reads 1 KiB at a time.
// Closing the stream closes the wrapped one. Used on one thread: the one
// whose main context runs the WebSocket.
class FlowStream {
 public:
  // Takes a reference to |base|, and to |socket| (may be null), the socket
  // under it, which its sources then watch directly.
  FlowStream(GIOStream* base, GSocket* socket);
  // Drops the callbacks; the stream itself lives on while libsoup holds it.
  ~FlowStream();
  FlowStream(const FlowStream&) = delete;
  FlowStream& operator=(const FlowStream&) = delete;

  GIOStream* stream() const { return stream_.get(); }
  void SetReadPaused(bool paused);
  bool read_paused() const;
  // Pauses reading for good.
  void StopReading();
  // Stops reading for good once a message grows past |max_message_bytes|
  // and then calls |on_over|, from inside libsoup's reading.
  void SetMessageLimit(size_t max_message_bytes, std::function<void()> on_over);
  // Called with the byte count of every successful write.
  void SetWriteObserver(std::function<void(size_t)> observer);

 private:
  GObjectPtr<GIOStream> stream_;
};

// Marks |source| as one that GLib need not block while it is dispatched.
// Blocking takes a source's descriptors out of the poll set and puts them
// back, and each time wakes the context with a write to its event
// descriptor: several system calls per event for nothing, since no code of
// the relay runs a nested main loop.
void SetRecursive(GSource* source);

}  // namespace engine
