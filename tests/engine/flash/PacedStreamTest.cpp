// A paced body lets a window of bytes go unconfirmed by the page, no more,
// and every byte through in order.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/flash/PacedStream.h"

namespace {

struct Reader {
  explicit Reader(GInputStream* body) : stream(body) {}
  GInputStream* stream;
  std::string got;
  bool pending = false;
  bool ended = false;

  // Reads 8 KiB pieces, as WebKit does, until a read is left waiting or the
  // body ends.
  void ReadOn() {
    while (!ended) {
      if (!pending) {
        pending = true;
        buffer.resize(8192);
        g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr, &OnRead, this);
      }
      // Nothing left to run and a read still out: it waits.
      if (!g_main_context_iteration(nullptr, FALSE) && pending) return;
    }
  }
  static void OnRead(GObject* stream, GAsyncResult* result, gpointer self) {
    auto* reader = static_cast<Reader*>(self);
    gssize read = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    ASSERT_GE(read, 0);
    reader->pending = false;
    if (read == 0) reader->ended = true;
    reader->got.append(reader->buffer.data(), static_cast<size_t>(read));
  }
  std::vector<char> buffer;
};

TEST(PacedStream, AWindowGoesUnconfirmedThenReadsWaitForThePage) {
  std::string text;
  for (size_t i = 0; text.size() < 3 * engine::kPacedWindow; ++i) text += std::to_string(i) + ',';
  GInputStream* body = g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr);
  std::vector<std::function<void()>> asks;
  GInputStream* stream = engine::NewPacedStream(body, [&](std::function<void()> reached) { asks.push_back(reached); });
  g_object_unref(body);

  Reader reader(stream);
  reader.ReadOn();
  EXPECT_FALSE(reader.ended);
  EXPECT_TRUE(reader.pending) << "a read waits for the page";
  EXPECT_GE(reader.got.size(), engine::kPacedWindow);
  EXPECT_LT(reader.got.size(), engine::kPacedWindow + engine::kPacedStep);
  ASSERT_EQ(asks.size(), reader.got.size() / engine::kPacedStep);

  // The page confirms the first step: about a step more goes.
  size_t before = reader.got.size();
  std::exchange(asks, {}).front()();
  reader.ReadOn();
  EXPECT_TRUE(reader.pending);
  EXPECT_GT(reader.got.size(), before);
  EXPECT_LE(reader.got.size(), before + engine::kPacedStep + 8192);

  // A page that confirms at once reads to the end, every byte in order.
  size_t answered = 0;
  while (!reader.ended) {
    for (auto& reached : std::exchange(asks, {})) { reached(); ++answered; }
    reader.ReadOn();
    ASSERT_TRUE(reader.ended || !asks.empty()) << "a read waits with nothing asked";
  }
  EXPECT_EQ(reader.got, text);
  for (auto& reached : std::exchange(asks, {})) reached();
  g_object_unref(stream);
}

}  // namespace
