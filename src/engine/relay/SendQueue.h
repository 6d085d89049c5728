#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <deque>

namespace engine {

// Bytes waiting to be written to a connection, oldest first, and what they
// cost in memory. A page may send a message of one byte at a time; kept one
// by one, each would cost far more than its byte (its GBytes, a queue slot,
// the allocator's rounding). So small messages are copied into shared chunks
// and large ones are kept as they came, and cost() counts what is held: the
// chunks' whole allocations (as far as they can be known) plus a fixed charge
// per chunk. Flow control
// counts cost(), so memory stays within the limit whatever the sizes.
class SendQueue {
 public:
  // A message of at least this many bytes is kept without a copy.
  static constexpr size_t kKeepWhole = 4 << 10;
  // Shared chunks hold up to this many bytes.
  static constexpr size_t kChunkBytes = 16 << 10;
  // What a chunk costs besides its bytes: the queue's slot, a GBytes and the
  // allocator's headers, rounded up.
  static constexpr size_t kChunkCost = 128;

  SendQueue() = default;
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  void Push(GBytes* message);
  // Fills up to |max| vectors with the oldest bytes; answers how many.
  size_t Gather(GOutputVector* vectors, size_t max) const;
  // Drops the oldest |written| bytes.
  void Consume(size_t written);
  void Clear();

  bool empty() const { return bytes_ == 0; }
  size_t bytes() const { return bytes_; }
  size_t cost() const { return cost_; }

 private:
  struct Chunk {
    GBytes* whole = nullptr;  // a message kept as it came, or
    GByteArray* shared = nullptr;  // small messages copied together
    size_t offset = 0;  // bytes of it already written
    size_t size() const;
    const guint8* data() const;
    size_t Cost() const;
  };

  std::deque<Chunk> chunks_;
  size_t bytes_ = 0;
  size_t cost_ = 0;
};

}  // namespace engine
