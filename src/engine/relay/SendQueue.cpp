#include "engine/relay/SendQueue.h"

#include <algorithm>
#include <bit>

namespace engine {

size_t SendQueue::Chunk::size() const {
  return whole ? g_bytes_get_size(whole) : shared->len;
}

const guint8* SendQueue::Chunk::data() const {
  return whole ? static_cast<const guint8*>(g_bytes_get_data(whole, nullptr)) : shared->data;
}

// A shared chunk is allocated whole when it is made. A message libsoup
// hands over lies in the array it assembled it in, whose allocation grows by
// powers of two to more than the message (a 32 KiB message takes 64 KiB).
size_t SendQueue::Chunk::Cost() const {
  return (whole ? std::bit_ceil(g_bytes_get_size(whole) + 1) : kChunkBytes) + kChunkCost;
}

SendQueue::~SendQueue() {
  Clear();
}

void SendQueue::Push(GBytes* message) {
  gsize size = 0;
  const guint8* data = static_cast<const guint8*>(g_bytes_get_data(message, &size));
  if (size == 0) return;
  bytes_ += size;
  if (size >= kKeepWhole) {
    Chunk chunk;
    chunk.whole = g_bytes_ref(message);
    cost_ += chunk.Cost();
    chunks_.push_back(chunk);
    return;
  }
  if (chunks_.empty() || !chunks_.back().shared || chunks_.back().shared->len + size > kChunkBytes) {
    Chunk chunk;
    chunk.shared = g_byte_array_sized_new(kChunkBytes);
    cost_ += chunk.Cost();
    chunks_.push_back(chunk);
  }
  g_byte_array_append(chunks_.back().shared, data, static_cast<guint>(size));
}

size_t SendQueue::Gather(GOutputVector* vectors, size_t max) const {
  size_t count = 0;
  for (auto chunk = chunks_.begin(); chunk != chunks_.end() && count < max; ++chunk, ++count) {
    vectors[count].buffer = chunk->data() + chunk->offset;
    vectors[count].size = chunk->size() - chunk->offset;
  }
  return count;
}

void SendQueue::Consume(size_t written) {
  written = std::min(written, bytes_);
  bytes_ -= written;
  while (written > 0) {
    Chunk& front = chunks_.front();
    size_t left = front.size() - front.offset;
    if (written < left) {
      front.offset += written;
      return;
    }
    written -= left;
    cost_ -= front.Cost();
    if (front.whole) g_bytes_unref(front.whole);
    if (front.shared) g_byte_array_unref(front.shared);
    chunks_.pop_front();
  }
}

void SendQueue::Clear() {
  Consume(bytes_);
}

}  // namespace engine
