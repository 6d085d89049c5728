// The process-message codec: what one process encodes the other decodes
// unchanged, and malformed parameters from the other process are refused.
#include <glib.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/webkit/MessageCodec.h"

namespace {

using engine::DecodeMessage;
using engine::EncodeMessage;
using engine::FrameRef;

// Parameters with |packed| as the whole byte array.
GVariant* Raw(const std::string& packed) {
  // The explicit size keeps zero bytes inside |packed|. Sinking the floating reference makes it
  // the caller's own, to be given up with g_variant_unref.
  return g_variant_ref_sink(g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, packed.data(), packed.size(), 1));
}

// A frame of main frame 7 at "x:", then |arguments|.
GVariant* Parameters(const std::string& arguments) {
  // Eight bytes of id, low byte first, one for the main flag, four for the url's length (2), then
  // "x:": 15 in all. The count is spelled out because the literal would otherwise end at its first
  // zero.
  return Raw(std::string("\x07\0\0\0\0\0\0\0\x01\x02\0\0\0x:", 15) + arguments);
}

TEST(MessageCodecTest, ArgumentListsAndFrameSurviveTheTrip) {
  std::vector<CefRefPtr<CefProcessMessage>> messages;
  messages.push_back(CefProcessMessage::Create("empty"));
  CefRefPtr<CefProcessMessage> mixed = CefProcessMessage::Create("mixed");
  CefRefPtr<CefListValue> args = mixed->GetArgumentList();
  args->SetString(0, CefString(u"Trip \u00e9\u4e2d"));
  args->SetString(1, CefString(std::string()));
  args->SetInt(2, INT_MIN);
  args->SetInt(3, INT_MAX);
  args->SetBool(4, true);
  args->SetBool(5, false);
  args->SetDouble(6, -0.5);
  args->SetNull(7);
  // Longer than 65535, so a length kept in two bytes would not survive.
  args->SetString(8, CefString(std::string(70000, 'x')));
  args->SetNull(9);  // a trailing null is a value too
  messages.push_back(mixed);

  for (const auto& message : messages) {
    // The id needs more than 32 bits: cut to its lower half it would come back as 3.
    const FrameRef sent{(int64_t{1} << 40) + 3, false, "https://example.test/a?b"};
    GVariant* parameters = g_variant_ref_sink(EncodeMessage(sent, *message));
    FrameRef received;
    CefRefPtr<CefProcessMessage> decoded =
        DecodeMessage(message->GetName().ToString().c_str(), parameters, &received);
    // Released before the checks, so what was decoded has to stand without the parameters.
    g_variant_unref(parameters);
    ASSERT_TRUE(decoded) << message->GetName().ToString();
    EXPECT_EQ(received.id, sent.id);
    EXPECT_EQ(received.is_main, sent.is_main);
    EXPECT_EQ(received.url, sent.url);
    EXPECT_EQ(decoded->GetName(), message->GetName());
    CefRefPtr<CefListValue> in = message->GetArgumentList();
    CefRefPtr<CefListValue> out = decoded->GetArgumentList();
    ASSERT_EQ(out->GetSize(), in->GetSize());
    for (size_t i = 0; i < in->GetSize(); ++i) {
      // Each getter is asked of every value, whatever its type, so both lists must also agree on
      // what a getter of the wrong type returns.
      EXPECT_EQ(out->GetType(i), in->GetType(i)) << i;
      EXPECT_EQ(out->GetBool(i), in->GetBool(i)) << i;
      EXPECT_EQ(out->GetInt(i), in->GetInt(i)) << i;
      EXPECT_EQ(out->GetDouble(i), in->GetDouble(i)) << i;
      EXPECT_EQ(out->GetString(i), in->GetString(i)) << i;
    }
  }
}

TEST(MessageCodecTest, MalformedParametersAreRefused) {
  const std::string kInt = "i\x01\x02\x03\x04";
  struct Case {
    const char* what;
    std::string packed;
  } const kCases[] = {
      {"unknown tag", "x"},
      {"bool without its byte", "b"},
      {"int cut short", "i\x01\x02"},
      {"double cut short", kInt + "d\x01\x02\x03\x04"},
      {"string length past the end", std::string("s\x05\0\0\0abcd", 9)},
      {"string length huge", std::string("s\xff\xff\xff\xff", 5)},
      {"string length cut short", std::string("s\x01\0", 3)},
  };
  // The cut double follows a whole int, so one good argument does not save the message. The string
  // of length 5 has only four bytes after its length.
  for (const Case& c : kCases) {
    GVariant* parameters = Parameters(c.packed);
    EXPECT_FALSE(DecodeMessage("m", parameters, nullptr)) << c.what;
    g_variant_unref(parameters);
  }
  // The frame part cut anywhere is refused too.
  const std::string frame = std::string("\x07\0\0\0\0\0\0\0\x01\x02\0\0\0x:", 15);
  // Sizes 0 to 14 only: all 15 bytes are a complete frame with no arguments.
  for (size_t size = 0; size < frame.size(); ++size) {
    GVariant* parameters = Raw(frame.substr(0, size));
    EXPECT_FALSE(DecodeMessage("m", parameters, nullptr)) << size;
    g_variant_unref(parameters);
  }
  // A valid one decodes; without a name or as another type it does not.
  GVariant* valid = Parameters(kInt);
  FrameRef ref;
  CefRefPtr<CefProcessMessage> decoded = DecodeMessage("m", valid, &ref);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(ref.id, 7);
  EXPECT_TRUE(ref.is_main);
  EXPECT_EQ(ref.url, "x:");
  // The bytes 01 02 03 04 are read low byte first.
  EXPECT_EQ(decoded->GetArgumentList()->GetInt(0), 0x04030201);
  // The same parameters decoded above, so only the missing name can be the reason for refusal.
  EXPECT_FALSE(DecodeMessage(nullptr, valid, nullptr));
  g_variant_unref(valid);
  // A well-formed tuple instead of a byte array; the null builder stands for an empty string list.
  GVariant* other = g_variant_ref_sink(g_variant_new("(xbsas)", gint64{1}, TRUE, "", nullptr));
  EXPECT_FALSE(DecodeMessage("m", other, nullptr));
  g_variant_unref(other);
}

}  // namespace
