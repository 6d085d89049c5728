#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Follows the WebSocket frames a page sends, from their heads alone, and
// tells when a message, all its fragments together, grows past a limit.
// libsoup's max-incoming-payload-size bounds each frame, but libsoup (3.2)
// keeps adding fragments to the message it assembles, so a page could
// otherwise make it hold any amount.
class MessageMeter {
 public:
  explicit MessageMeter(uint64_t max_message_bytes) : max_message_bytes_(max_message_bytes) {}

  // Follows |size| more bytes of the stream. Answers how many of them may go
  // on to the reader: all of them, or those up to the end of the first frame
  // head that takes its message past the limit. From then on it answers 0.
  size_t Feed(const unsigned char* data, size_t size);
  bool over() const { return over_; }

 private:
  // The head's size once its first two bytes are known.
  size_t HeadSize() const;
  void OnHead();

  const uint64_t max_message_bytes_;
  unsigned char head_[14] = {};
  size_t head_bytes_ = 0;
  uint64_t payload_left_ = 0;
  uint64_t message_bytes_ = 0;  // of the data message being received
  bool over_ = false;
};

}  // namespace engine
