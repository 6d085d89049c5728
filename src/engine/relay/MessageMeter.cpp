/*
 * Parses a stream of WebSocket frames cut at arbitrary points: Feed skips payload by count,
 * collects each frame head in head_ and passes it to OnHead, which sums the payload lengths of a
 * message's fragments.
 */
#include "engine/relay/MessageMeter.h"

#include <algorithm>

namespace engine {

size_t MessageMeter::HeadSize() const {
  unsigned length = head_[1] & 0x7F;
  size_t size = 2 + (length == 126 ? 2 : length == 127 ? 8 : 0);
  return size + ((head_[1] & 0x80) ? 4 : 0);  // the mask
}

void MessageMeter::OnHead() {
  uint64_t length = head_[1] & 0x7F;
  size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
  if (extra) {
    length = 0;
    for (size_t i = 0; i < extra; ++i) length = (length << 8) | head_[2 + i];
  }
  payload_left_ = length;
  const unsigned opcode = head_[0] & 0x0F;
  const bool control = opcode & 0x08;
  if (control) return;  // between fragments, outside the message
  // A text or binary frame starts a message, a continuation adds to it.
  message_bytes_ = opcode == 0 ? message_bytes_ + std::min(length, max_message_bytes_ + 1) : length;
  if (message_bytes_ > max_message_bytes_) over_ = true;
  if (head_[0] & 0x80) message_bytes_ = 0;  // the final fragment
}

size_t MessageMeter::Feed(const unsigned char* data, size_t size) {
  if (over_) return 0;
  size_t used = 0;
  while (used < size) {
    if (payload_left_ > 0) {
      uint64_t skip = std::min<uint64_t>(payload_left_, size - used);
      payload_left_ -= skip;
      used += static_cast<size_t>(skip);
      continue;
    }
    head_[head_bytes_++] = data[used++];
    if (head_bytes_ < 2 || head_bytes_ < HeadSize()) continue;
    head_bytes_ = 0;
    OnHead();
    if (over_) return used;
  }
  return used;
}

}  // namespace engine
