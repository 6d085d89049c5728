/*
 * Packs a process message and the frame it belongs to into one GVariant byte array, and unpacks it
 * on the other side. EncodeMessage writes the frame's fields and then runs PackValue over the
 * arguments; DecodeMessage reads them back in the same order through Unpacker, which checks the
 * bytes left before each read. No field names or argument count are sent, so both halves must
 * change together.
 */
#include "engine/webkit/MessageCodec.h"

#include <cstring>
#include <string>
#include <utility>

namespace engine {
namespace {

// The parameters, one byte array: frame identifier (8 bytes), frame is main
// (1), frame URL (as a string below), then each argument as a tag and its
// payload: bool one byte, int 4 bytes, double 8 bytes, string a 4-byte
// length and that many UTF-8 bytes, null none.
enum Tag : char { kNull = 'n', kBool = 'b', kInt = 'i', kDouble = 'd', kString = 's' };

template <typename T>
void Put(std::string& out, T value) {
  // The value's bytes in the machine's own order and without padding: both ends have to run on the
  // same architecture.
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PackValue(const CefListValue& list, size_t index, std::string& out) {
  switch (list.GetType(index)) {
    case VTYPE_BOOL:
      out += kBool;
      out += static_cast<char>(list.GetBool(index));
      break;
    case VTYPE_INT:
      out += kInt;
      Put<int32_t>(out, list.GetInt(index));
      break;
    case VTYPE_DOUBLE:
      out += kDouble;
      Put<double>(out, list.GetDouble(index));
      break;
    case VTYPE_STRING: {
      const std::string text = list.GetString(index).ToString();
      out += kString;
      Put<uint32_t>(out, static_cast<uint32_t>(text.size()));
      out += text;
      break;
    }
    // Types without a tag, such as lists and dictionaries, go as null, which keeps the arguments
    // after them at their index.
    default:
      out += kNull;
  }
}

// Reads packed values from another process: every length is checked.
class Unpacker {
 public:
  Unpacker(const char* data, size_t size) : next_(data), end_(data + size) {}

  bool done() const { return next_ == end_; }

  template <typename T>
  bool Take(T* value) {
    // Compares sizes rather than moving the pointer first, so next_ never passes end_. With 3
    // bytes left, a 4-byte int fails and nothing is consumed.
    if (static_cast<size_t>(end_ - next_) < sizeof *value) return false;
    // Copied, not cast, because values follow one another unaligned: the URL length, for one,
    // starts at byte 9.
    memcpy(value, next_, sizeof *value);
    next_ += sizeof *value;
    return true;
  }

  // A 4-byte length and that many bytes.
  bool TakeString(std::string* text) {
    uint32_t size = 0;
    // A failure here may leave the length already consumed, so the unpacker is of no use after a
    // failed read.
    if (!Take(&size) || static_cast<size_t>(end_ - next_) < size) return false;
    text->assign(next_, size);
    next_ += size;
    return true;
  }

  bool TakeValue(CefListValue& list, size_t index) {
    char tag = 0;
    if (!Take(&tag)) return false;
    switch (tag) {
      case kNull:
        return list.SetNull(index);
      case kBool: {
        char value = 0;
        return Take(&value) && list.SetBool(index, value != 0);
      }
      case kInt: {
        int32_t value = 0;
        return Take(&value) && list.SetInt(index, value);
      }
      case kDouble: {
        double value = 0;
        return Take(&value) && list.SetDouble(index, value);
      }
      case kString: {
        std::string text;
        return TakeString(&text) && list.SetString(index, CefString(std::move(text)));
      }
      default:
        return false;
    }
  }

 private:
  const char* next_;
  const char* end_;
};

}  // namespace

GVariant* EncodeMessage(const FrameRef& frame, const CefProcessMessage& message) {
  CefRefPtr<CefListValue> list = message.GetArgumentList();
  std::string packed;
  packed.reserve(64 + frame.url.size());
  Put<int64_t>(packed, frame.id);
  packed += static_cast<char>(frame.is_main);
  Put<uint32_t>(packed, static_cast<uint32_t>(frame.url.size()));
  packed += frame.url;
  for (size_t i = 0; i < list->GetSize(); ++i) PackValue(*list, i, packed);
  // The bytes are copied, so packed may go; the result is a floating reference for the caller to
  // sink. The smallest message, with no URL and no arguments, is 8 + 1 + 4 = 13 bytes.
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, packed.data(), packed.size(), 1);
}

CefRefPtr<CefProcessMessage> DecodeMessage(const char* name, GVariant* parameters, FrameRef* frame) {
  if (!name || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) return nullptr;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(parameters, &size, 1));
  Unpacker unpacker(data, size);
  int64_t id = 0;
  char is_main = 0;
  std::string url;
  if (!unpacker.Take(&id) || !unpacker.Take(&is_main) || !unpacker.TakeString(&url)) return nullptr;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(std::string(name));
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  // The arguments end where the bytes do. One that is cut short or has an unknown tag discards the
  // whole message, not just itself.
  for (size_t index = 0; !unpacker.done(); ++index)
    if (!unpacker.TakeValue(*list, index)) return nullptr;
  // Written only after everything has been read, so a failed decode leaves the caller's frame
  // untouched.
  if (frame) *frame = FrameRef{id, is_main != 0, std::move(url)};
  return message;
}

bool IsEngineMessage(const char* name) {
  // The - 1 leaves out the terminating null, so that longer names beginning with the prefix match
  // too.
  return name && strncmp(name, kEnginePrefix, sizeof kEnginePrefix - 1) == 0;
}

}  // namespace engine
