// The socket relay against real TCP servers on loopback, with libsoup's
// WebSocket client standing in for a page.
#include <gtest/gtest.h>

#include <poll.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <regex>

#include "engine/relay/RelayConnection.h"
#include "engine/relay/SocketRelay.h"
#include "engine/relay/RelayTestSupport.h"

using engine::SocketRelay;
using namespace relay_test;
using namespace std::chrono_literals;

namespace {

// The tests run a relay between clients and real TCP servers, then check from both ends what
// arrived, how the connection ended and what it cost in memory. A test first opens its servers,
// since StartRelay needs their ports, and then takes the address to connect to from Url().
// PageSocket plays an ordinary page and needs the test's main loop to run, while RawClient sends
// exact bytes and blocks, for malformed requests and for pages that stop reading. Counts in the
// relay's stats() change on the relay's side, so tests wait for them with RunUntil after a close.
class SocketRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { session_ = soup_session_new(); }
  // Servers and pages are locals of the test body, so they are already gone here, unless the test
  // reset the relay itself. The relay goes before the fixture gives up its reference to the
  // session.
  void TearDown() override {
    relay_.reset();
    g_object_unref(session_);
  }

  // The endpoints keep the order of the ports, so Url(1) leads to ports[1]. Only pages of kSite
  // are let in, which is why raw handshakes here need an Origin of that site.
  void StartRelay(std::vector<int> ports, SocketRelay::Limits limits = SocketRelay::Limits()) {
    std::vector<engine::SocketEndpoint> endpoints;
    for (int port : ports) endpoints.push_back({"127.0.0.1", port});
    relay_ = SocketRelay::Start(endpoints, engine::ParseSocketSites(kSite), limits);
    ASSERT_TRUE(relay_);
  }
  std::string Url(size_t endpoint = 0) const { return relay_->Proxies().at(endpoint).url; }
  std::string PathOf(const std::string& url) const { return url.substr(url.find('/', 5)); }
  // std::stoi stops at the first character that is no digit, so "4000/abc/0" gives 4000 without
  // cutting off the path.
  int RelayPort() const { return std::stoi(Url().substr(std::string("ws://127.0.0.1:").size())); }

  SoupSession* session_ = nullptr;
  std::unique_ptr<SocketRelay> relay_;
};

TEST_F(SocketRelayTest, ProxiesMapEachEndpointToAPathWithThisRunsSecret) {
  StartRelay({1111, 2222});
  std::vector<engine::SocketProxy> proxies = relay_->Proxies();
  ASSERT_EQ(proxies.size(), 2u);
  EXPECT_EQ(proxies[1].host, "127.0.0.1");
  EXPECT_EQ(proxies[1].port, 2222);
  std::smatch match;
  const std::regex kUrl("ws://127\\.0\\.0\\.1:[0-9]+/([0-9a-f]{32})/([01])");
  ASSERT_TRUE(std::regex_match(proxies[0].url, match, kUrl)) << proxies[0].url;
  // The secret is copied out because the match only points into the first URL, and the next
  // regex_match overwrites it.
  std::string secret = match[1];
  EXPECT_EQ(match[2], "0");
  ASSERT_TRUE(std::regex_match(proxies[1].url, match, kUrl)) << proxies[1].url;
  EXPECT_EQ(match[1], secret);
  EXPECT_EQ(match[2], "1");

  std::unique_ptr<SocketRelay> other = SocketRelay::Start({{"127.0.0.1", 1111}}, {});
  ASSERT_TRUE(other);
  EXPECT_NE(other->Proxies()[0].url, proxies[0].url);
  EXPECT_FALSE(SocketRelay::Start({}, engine::ParseSocketSites(kSite))) << "nothing to relay";
}

TEST_F(SocketRelayTest, SmallMessagesMakeTheRoundTripInOrder) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  std::string sent;
  for (int i = 0; i < 50; ++i) {
    // The zero byte is added as a string of its own, since a literal converted to std::string
    // would end before it. It shows that the relay passes bytes on and does not treat them as C
    // strings.
    std::string message = "<msg n=\"" + std::to_string(i) + "\"/>" + std::string(1, '\0');
    page.Send(message);
    sent += message;
  }
  EXPECT_TRUE(RunUntil([&] { return page.received().size() >= sent.size(); }));
  // Only the joined bytes are compared: TCP keeps no message boundaries, so the echo may come back
  // in other pieces than the fifty sent.
  EXPECT_EQ(page.received(), sent);
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(SocketRelayTest, AMebibyteGoesEachWayIntact) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  // One mebibyte goes out as 64 messages of 16 KiB. The patterned content lets the comparison
  // notice pieces that were lost, repeated or swapped, which a run of equal bytes would hide.
  const std::string data = Pattern(1 << 20, 7);
  for (size_t offset = 0; offset < data.size(); offset += 16 << 10)
    page.Send(std::string_view(data).substr(offset, 16 << 10));
  EXPECT_TRUE(RunUntil([&] { return page.received().size() >= data.size(); }));
  // EXPECT_TRUE on the comparison keeps a failure from printing two strings of a mebibyte; the
  // size is reported instead.
  EXPECT_TRUE(page.received() == data) << "received " << page.received().size() << " bytes";
}

TEST_F(SocketRelayTest, AHundredPagesAtOnceEachGetTheirOwnAnswers) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  std::vector<std::unique_ptr<PageSocket>> pages;
  // All the pages are created before the first wait, so their handshakes are under way together
  // instead of one after another.
  for (int i = 0; i < 100; ++i) pages.push_back(std::make_unique<PageSocket>(session_, Url()));
  for (auto& page : pages) ASSERT_TRUE(page->WaitOpen());
  EXPECT_EQ(relay_->stats().connections, 100);
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->Send("page " + std::to_string(i));
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string expected = "page " + std::to_string(i);
    EXPECT_TRUE(RunUntil([&] { return pages[i]->received().size() >= expected.size(); }));
    EXPECT_EQ(pages[i]->received(), expected);
  }
  EXPECT_EQ(server.accepted(), 100);
  for (auto& page : pages) page->Close();
  EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 0; }));
}

TEST_F(SocketRelayTest, RefusesStrangersBeforeAnyTcpConnection) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  std::string path = PathOf(Url());  // "/SECRET/0"
  std::string secret = path.substr(1, 32);
  std::string wrong = secret;
  // One digit is swapped for another hexadecimal one, so the secret keeps its length and form and
  // can only be refused for its value.
  wrong[5] = wrong[5] == 'a' ? 'b' : 'a';
  // The paths cover each part that can be wrong. "/00" must be refused although it would parse as
  // 0, so an endpoint has one spelling only. The last two requests have the right path and origin,
  // and fail with 400 because they are no WebSocket handshake.
  const struct {
    const char* name;
    std::string request;
    int status;
  } kCases[] = {
      {"unlisted endpoint", RawClient::Handshake("/" + secret + "/1"), 404},
      {"endpoint not a number", RawClient::Handshake("/" + secret + "/00"), 404},
      {"no endpoint", RawClient::Handshake("/" + secret), 404},
      {"wrong secret", RawClient::Handshake("/" + wrong + "/0"), 404},
      {"secret too short", RawClient::Handshake("/" + secret.substr(1) + "/0"), 404},
      {"missing secret", RawClient::Handshake("/0"), 404},
      {"root", RawClient::Handshake("/"), 404},
      {"plain HTTP", "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + kPageOrigin + "\r\n\r\n", 400},
      {"POST", "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nOrigin: " + kPageOrigin +
                   "\r\n\r\n",
       400},
  };
  for (const auto& c : kCases) {
    RawClient client(RelayPort());
    EXPECT_EQ(client.Request(c.request), c.status) << c.name;
  }
  // libsoup's own client is refused the same way.
  PageSocket page(session_, "ws://127.0.0.1:" + std::to_string(RelayPort()) + "/" + wrong + "/0");
  EXPECT_FALSE(page.WaitOpen());
  EXPECT_EQ(page.status(), 404u);

  SocketRelay::Stats stats = relay_->stats();
  // The extra one is the PageSocket refused after the loop. The stats are taken before the valid
  // request below, which does open a TCP connection.
  EXPECT_EQ(stats.refused, std::size(kCases) + 1);
  EXPECT_EQ(stats.tcp_connects, 0u);
  EXPECT_EQ(server.accepted(), 0);
  // The right request still goes through.
  RawClient client(RelayPort());
  EXPECT_EQ(client.Request(RawClient::Handshake(path)), 101);
}

TEST_F(SocketRelayTest, OnlyPagesOfThePlatformsSitesAreLetIn) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  const std::string path = PathOf(Url());
  // Host and port must match as a whole: a missing port, port 8633 and a longer name that merely
  // begins with the site's are all refused. Two Origin headers are refused even though the first
  // is right. Both http and https pass.
  const struct {
    const char* headers;
    int status;
  } kCases[] = {
      {"", 403},
      {"Origin: null\r\n", 403},
      {"Origin: http://ads.example\r\n", 403},
      {"Origin: http://game.example:8633\r\n", 403},
      {"Origin: http://game.example\r\n", 403},
      {"Origin: http://game.example:8632.ads.example\r\n", 403},
      {"Origin: http://game.example:8632\r\nOrigin: http://ads.example\r\n", 403},
      {"Origin: http://game.example:8632\r\n", 101},
      {"Origin: https://game.example:8632\r\n", 101},
  };
  uint64_t refused = 0;
  for (const auto& c : kCases) {
    RawClient client(RelayPort());
    EXPECT_EQ(client.Request(RawClient::Handshake(path, c.headers)), c.status) << c.headers;
    // The accepted cases must stay last in the table. They open TCP connections, and the check
    // below expects that none has been made so far, so a refusal listed after them would fail.
    if (c.status == 101) continue;
    ++refused;
    EXPECT_EQ(relay_->stats().tcp_connects, 0u) << "no TCP connection for " << c.headers;
  }
  EXPECT_EQ(relay_->stats().refused, refused);
  // libsoup's own client, from another site.
  PageSocket stranger(session_, Url(), "http://ads.example");
  EXPECT_FALSE(stranger.WaitOpen());
  EXPECT_EQ(stranger.status(), 403u);
}

// libsoup reads a request's whole body before its handlers run: the relay
// refuses any request with a body once its head is read, and drops the
// connection without reading on.
TEST_F(SocketRelayTest, RequestsWithABodyAreRefusedBeforeTheBodyIsRead) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  const std::string path = PathOf(Url());
  const std::string origin = std::string("Origin: ") + kPageOrigin + "\r\n";
  const std::string piece(64 << 10, 'x');
  // The chunk size is written in hexadecimal: 10000 is 65536, exactly the 64 KiB of the piece.
  const std::string chunk = "10000\r\n" + piece + "\r\n";
  // The body is held by reference, so the strings above must outlive the table. The last two cases
  // show which answer wins: a wrong path gives 404 and a missing origin 403, even when the request
  // also has a body that would give 413.
  const struct {
    const char* name;
    std::string head;
    const std::string& body;
    int status;
  } kCases[] = {
      {"huge length, right path", "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000000\r\n" +
                                      origin + "\r\n",
       piece, 413},
      {"chunked, right path",
       "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n" + origin + "\r\n", chunk,
       413},
      {"handshake with a length",
       RawClient::Handshake(path, origin + "Content-Length: 4000000000\r\n"), piece, 413},
      {"huge length, wrong path",
       "POST /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000000\r\n" + origin + "\r\n", piece, 404},
      {"chunked, no origin", "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       chunk, 403},
  };
  constexpr size_t kBody = 256 << 20;
  for (const auto& c : kCases) {
    size_t heap = HeapInUse();
    RawClient client(RelayPort());
    client.SetTimeout(10);
    EXPECT_EQ(client.Request(c.head + c.body), c.status) << c.name;
    // The first piece already went out with the head. Sending goes on until the connection fails,
    // which must happen before 256 MiB; a relay that kept reading would let the loop reach that
    // size.
    size_t sent = c.body.size();
    while (sent < kBody && client.SendBytes(c.body)) sent += c.body.size();
    EXPECT_LT(sent, kBody) << c.name << ": the relay read on";
    EXPECT_LT(HeapInUse(), heap + (4 << 20)) << c.name;
  }
  EXPECT_EQ(relay_->stats().tcp_connects, 0u);
  RawClient client(RelayPort());
  EXPECT_EQ(client.Request(RawClient::Handshake(path)), 101) << "the right request still goes through";
}

TEST_F(SocketRelayTest, ConnectionsBeyondTheLimitAndUnreachableServersAreRefused) {
  TcpServer server(&Echo);
  int closed_port;
  {
    // The server lives only long enough to learn a port that was free. Once it is destroyed nobody
    // listens there, so connecting to that port fails.
    TcpServer gone([](int) {});
    closed_port = gone.port();
  }
  SocketRelay::Limits limits;
  limits.max_connections = 2;
  StartRelay({server.port(), closed_port}, limits);

  // The failing endpoint is tried first on purpose: two more pages still fit under the limit of 2
  // afterwards, so a failed connection must not keep its place.
  PageSocket unreachable(session_, Url(1));
  EXPECT_FALSE(unreachable.WaitOpen());
  EXPECT_EQ(unreachable.status(), 502u) << "no WebSocket without its TCP connection";

  PageSocket first(session_, Url());
  PageSocket second(session_, Url());
  ASSERT_TRUE(first.WaitOpen());
  ASSERT_TRUE(second.WaitOpen());
  PageSocket third(session_, Url());
  EXPECT_FALSE(third.WaitOpen());
  EXPECT_EQ(third.status(), 503u);
  // Two and not three: the page over the limit was turned away without reaching the server.
  EXPECT_EQ(server.accepted(), 2);

  first.Close();
  // Closing takes a few turns of the loop, so the fourth page waits for the count to drop.
  // Connecting at once could still meet the limit.
  EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 1; }));
  PageSocket fourth(session_, Url());
  EXPECT_TRUE(fourth.WaitOpen());
}

TEST_F(SocketRelayTest, TheServerClosingFirstClosesThePageAfterEverything) {
  const std::string farewell = Pattern(300 << 10, 3);
  TcpServer server([&](int fd) {
    SendAll(fd, farewell);
    // Only the sending side is closed, so the relay sees an end of stream while the server goes on
    // reading until the relay ends its own side.
    shutdown(fd, SHUT_WR);
    Receive(fd);
  });
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  EXPECT_TRUE(RunUntil([&] { return page.closed(); }));
  EXPECT_EQ(page.close_code(), SOUP_WEBSOCKET_CLOSE_NORMAL);
  EXPECT_TRUE(page.received() == farewell) << "received " << page.received().size() << " bytes";
  EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 0; }));
}

// Closing a TCP connection with bytes unread resets it, and a reset loses
// what the server has not read yet: the relay reads the server out first.
// The server reads slowly, so that the page's last message is still on its
// way when the relay closes.
TEST_F(SocketRelayTest, ThePageClosingFirstEndsTheServersStreamAfterEverything) {
  struct Heard {
    std::string data;
    bool clean_end;  // an end of stream, not a reset
  };
  for (bool streaming : {false, true}) {
    for (size_t size : {size_t{10}, size_t{256} << 10}) {
      SCOPED_TRACE(std::string(streaming ? "streaming" : "idle") + " server, last message of " + std::to_string(size));
      std::promise<Heard> heard;
      TcpServer server(
          [&](int fd) {
        std::atomic<bool> done{false};
        std::thread talker;
        if (streaming) {
          talker = std::thread([&] {
            const std::string piece(4096, 's');
            while (!done && SendAll(fd, piece)) std::this_thread::sleep_for(1ms);
          });
        }
        std::string data;
        char buffer[4096];
        ssize_t got;
        // recv returns 0 for an end of stream and a negative value for an error such as a reset.
        // The last value is kept in |got| and becomes clean_end below.
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
          data.append(buffer, static_cast<size_t>(got));
          std::this_thread::sleep_for(1ms);
        }
        done = true;
        // The talker may be blocked in a send that nobody reads any more, where it cannot see
        // |done|. Shutting down the sending side makes that send fail, so the join returns.
        shutdown(fd, SHUT_WR);
        if (talker.joinable()) talker.join();
        heard.set_value({std::move(data), got == 0});
          },
          true);
      StartRelay({server.port()});
      PageSocket page(session_, Url());
      ASSERT_TRUE(page.WaitOpen());
      if (streaming) {
        // Waiting for more than 64 KiB makes sure the server's stream is flowing when the page
        // closes, so unread bytes are likely to be on their way to the relay.
        EXPECT_TRUE(RunUntil([&] { return page.received().size() > (64 << 10); }));
      }
      const std::string last_words = Pattern(size, 5);
      page.Send(last_words);
      // The close follows the message at once, with no turn of the loop between them, so the
      // message is still queued and must be delivered before the end of stream.
      page.Close();
      std::future<Heard> stream = heard.get_future();
      EXPECT_TRUE(RunUntil([&] { return stream.wait_for(0s) == std::future_status::ready; }));
      Heard result = stream.get();
      EXPECT_TRUE(result.data == last_words) << "received " << result.data.size() << " bytes";
      EXPECT_TRUE(result.clean_end) << "the connection was reset";
      EXPECT_TRUE(RunUntil([&] { return page.closed() && relay_->stats().connections == 0; }));
      relay_.reset();
    }
  }
}

// After the page's close the relay waits for the server's end of stream on
// its own loop: the server ends it, or the wait runs out. (The test runs
// under G_DEBUG=fatal-criticals: a timer removed twice would end it.)
TEST_F(SocketRelayTest, ALingeringConnectionEndsWhenTheServerEndsItOrTheWaitRunsOut) {
  for (bool server_ends : {true, false}) {
    SCOPED_TRACE(server_ends ? "the server ends its stream" : "the server stays silent");
    // |page_gone| tells the test that the server has seen the end of the page's stream. |release|
    // keeps the handler, and with it the server's side of the connection, in place until the test
    // has seen how the relay finishes.
    std::atomic<bool> page_gone{false}, release{false};
    TcpServer server([&](int fd) {
      char buffer[256];
      while (recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
      page_gone = true;
      if (server_ends) {
        // The pause lets the relay start its wait before the server's end of stream arrives, so
        // the end meets a running timer.
        std::this_thread::sleep_for(300ms);
        shutdown(fd, SHUT_WR);
      }
      while (!release) std::this_thread::sleep_for(10ms);
    });
    StartRelay({server.port()});
    PageSocket page(session_, Url());
    ASSERT_TRUE(page.WaitOpen());
    page.Send("bye");
    page.Close();
    EXPECT_TRUE(RunUntil([&] { return page_gone.load(); }));
    EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 0; },
                         static_cast<int>(engine::RelayConnection::kLingerSeconds) + 10));
    // Without this the handler would loop forever, as nothing else ends it.
    release = true;
    relay_.reset();
  }
}

TEST_F(SocketRelayTest, AServerThatFailsClosesThePageWithAnError) {
  TcpServer server([](int fd) {
    linger reset{1, 0};  // close() sends a reset instead of an end of stream
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // Reading the five bytes of "hello" first puts the failure after the handshake and the
    // message, on an open WebSocket.
    Receive(fd, 5);
  });
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  page.Send("hello");
  EXPECT_TRUE(RunUntil([&] { return page.closed(); }));
  EXPECT_EQ(page.close_code(), SOUP_WEBSOCKET_CLOSE_SERVER_ERROR);
}

// Slow readers: the relay holds at most its buffer per direction; the rest
// waits in the sender's own buffers (and the kernel's) until the reader
// catches up, and nothing is lost.
constexpr size_t kBufferLimit = 256 << 10;
constexpr size_t kFlood = 64 << 20;  // more than the kernel's socket buffers hold

SocketRelay::Limits SmallBuffers() {
  SocketRelay::Limits limits;
  limits.buffer_bytes = kBufferLimit;
  // A message may take up to a quarter of the buffer. The 32 KiB messages of the flood are well
  // within that, and eight of them fill the 256 KiB.
  limits.max_message_bytes = 64 << 10;
  return limits;
}

TEST_F(SocketRelayTest, ASlowServerPausesThePageAndMemoryStaysBounded) {
  std::promise<void> start_reading;
  std::shared_future<void> go = start_reading.get_future().share();
  std::promise<std::string> heard;
  TcpServer server([&](int fd) {
    go.wait();
    heard.set_value(Receive(fd, kFlood));
  });
  StartRelay({server.port()}, SmallBuffers());
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  const std::string flood = Pattern(kFlood, 11);
  for (size_t offset = 0; offset < flood.size(); offset += 32 << 10)
    page.Send(std::string_view(flood).substr(offset, 32 << 10));
  // The page lives on this thread's main loop, which must keep turning for it to go on sending; a
  // plain sleep would stop the page and not test the relay.
  RunFor(1500ms);  // the server reads nothing meanwhile
  EXPECT_LE(relay_->stats().peak_buffered, kBufferLimit);
  EXPECT_GT(relay_->stats().peak_buffered, kBufferLimit / 4) << "the relay's buffer was used";

  start_reading.set_value();
  std::future<std::string> stream = heard.get_future();
  EXPECT_TRUE(RunUntil([&] { return stream.wait_for(0s) == std::future_status::ready; }, 120));
  EXPECT_TRUE(stream.get() == flood);
  EXPECT_LE(relay_->stats().peak_buffered, kBufferLimit);
}

TEST_F(SocketRelayTest, ASlowPagePausesTheServerAndMemoryStaysBounded) {
  const std::string flood = Pattern(kFlood, 13);
  std::atomic<bool> sent{false};
  TcpServer server([&](int fd) {
    // |sent| is set only once SendAll returns. While it is still false, part of the flood has not
    // even entered the kernel's buffers.
    sent = SendAll(fd, flood);
    shutdown(fd, SHUT_WR);
    Receive(fd);
  });
  StartRelay({server.port()}, SmallBuffers());
  RawClient page(RelayPort());
  ASSERT_EQ(page.Request(RawClient::Handshake(PathOf(Url()))), 101);
  std::this_thread::sleep_for(1500ms);  // the page reads nothing meanwhile
  EXPECT_FALSE(sent) << "the server had to wait";
  EXPECT_LE(relay_->stats().peak_buffered, kBufferLimit);

  std::string received;
  int opcode = 0;
  std::string payload;
  while (page.ReadFrame(opcode, payload) && opcode == 2) received += payload;
  // The loop above stops at the first frame that is not binary, so 8 here means that the close
  // came directly after the data.
  EXPECT_EQ(opcode, 8) << "a close frame after the data";
  EXPECT_TRUE(received == flood) << "received " << received.size() << " bytes";
  EXPECT_TRUE(sent);
  EXPECT_LE(relay_->stats().peak_buffered, kBufferLimit);
}

TEST_F(SocketRelayTest, StoppingClosesOpenConnections) {
  std::promise<std::string> heard;
  TcpServer server([&](int fd) { heard.set_value(Receive(fd)); });
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  std::future<std::string> stream = heard.get_future();
  relay_->Stop();
  // Read without waiting: by the time Stop() returns, no connection may be left. The page hears of
  // it later, through its own loop.
  EXPECT_EQ(relay_->stats().connections, 0);
  EXPECT_TRUE(RunUntil([&] { return page.closed(); }));
  EXPECT_EQ(page.close_code(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
  EXPECT_EQ(stream.wait_for(10s), std::future_status::ready) << "the server's connection ended";
  relay_->Stop();  // again: nothing happens
}

// Sends |batch| (whole frames) over and over without blocking, until
// |paused| and the connection has taken nothing for a second; answers the
// bytes sent. A small send buffer makes any reading on the other side show at
// once.
size_t FloodUntilStalled(int fd, const std::string& batch, const std::function<bool()>& paused) {
  int small = 32 << 10;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  size_t sent = 0;
  size_t offset = 0;
  auto give_up = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < give_up) {
    ssize_t count = send(fd, batch.data() + offset, batch.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count > 0) {
      sent += static_cast<size_t>(count);
      // A send may end in the middle of a frame, and the next one must go on from there for the
      // stream to stay valid. With a batch of 1000 bytes, 100 sent from offset 900 give 1000 %
      // 1000 = 0, the start of the next round.
      offset = (offset + static_cast<size_t>(count)) % batch.size();
      continue;
    }
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    pollfd writable{fd, POLLOUT, 0};
    // A quiet second alone could just be a busy machine, so the caller's |paused| must agree as
    // well. The 90 second limit ends the loop if they never do.
    if (poll(&writable, 1, 1000) == 0 && paused()) break;
  }
  return sent;
}

// What the relay holds for a server that reads nothing is bounded in memory,
// not only in payload bytes: a page sending one-byte messages must not make
// it keep a record per byte.
TEST_F(SocketRelayTest, ASlowServerKeepsTheRelaysMemoryBoundedWhateverTheMessageSize) {
  for (size_t size : {size_t{32} << 10, size_t{100}, size_t{1}}) {
    SCOPED_TRACE("messages of " + std::to_string(size) + " bytes");
    std::promise<void> start_reading;
    std::shared_future<void> go = start_reading.get_future().share();
    // Little room in the kernels: what the server does not read waits in
    // the relay.
    TcpServer server(
        [&](int fd) {
          go.wait();
          Receive(fd);
        },
        true);
    StartRelay({server.port()}, SmallBuffers());
    auto page = std::make_unique<RawClient>(RelayPort());
    EXPECT_EQ(page->Request(RawClient::Handshake(PathOf(Url()))), 101);
    std::string batch;
    while (batch.size() < (256 << 10)) batch += RawClient::Frame(Pattern(size, 17));
    // Measured after the batch is built, so that its memory is not taken for the relay's.
    size_t heap = HeapInUse();
    // The relay's own count tells when it has paused; the heap is measured.
    size_t sent = FloodUntilStalled(page->fd(), batch, [&] {
      return relay_->stats().peak_buffered > relay_->limits().buffer_bytes / 2;
    });
    // The sizes are unsigned: if the heap shrank, a plain subtraction would wrap to a huge number,
    // so that case counts as no growth.
    size_t growth = HeapInUse() > heap ? HeapInUse() - heap : 0;
    EXPECT_GT(sent, relay_->limits().buffer_bytes / 2) << "the relay took messages";
    // Three times the buffer, 768 KiB here, leaves room for bookkeeping. A separate record for
    // each one-byte message would cost many times its payload and go past that.
    EXPECT_LT(growth, relay_->limits().buffer_bytes * 3) << "sent " << sent << " bytes";
    // The handler is still waiting at this point and has to be let go before the server is
    // destroyed at the end of the round.
    start_reading.set_value();
    page.reset();
    relay_.reset();
  }
}

// The relay's thread always has a ready socket while pages and servers
// stream both ways; its stop must not wait behind them. (A hang guard, not a
// speed target.)
TEST_F(SocketRelayTest, StopReturnsWhileBothSidesStream) {
  TcpServer server([](int fd) {
    // Reading on a second thread keeps the server taking data while it sends, so neither direction
    // stalls and the relay stays busy both ways.
    std::thread reader([fd] { Receive(fd); });
    const std::string piece(64 << 10, 's');
    while (SendAll(fd, piece)) {
    }
    shutdown(fd, SHUT_RDWR);
    reader.join();
  });
  StartRelay({server.port()});
  constexpr int kPages = 8;
  std::vector<std::unique_ptr<RawClient>> pages;
  std::vector<std::thread> peers;
  for (int i = 0; i < kPages; ++i) {
    pages.push_back(std::make_unique<RawClient>(RelayPort()));
    // The reference is to the client itself, not to its slot in the vector, so it stays valid for
    // the threads when the vector grows.
    RawClient& page = *pages.back();
    EXPECT_EQ(page.Request(RawClient::Handshake(PathOf(Url()))), 101);
    peers.emplace_back([&page] {
      const std::string frame = RawClient::Frame(std::string(16 << 10, 'p'));
      while (page.SendBytes(frame)) {
      }
    });
    peers.emplace_back([&page] { Receive(page.fd()); });
  }
  std::this_thread::sleep_for(500ms);

  auto start = std::chrono::steady_clock::now();
  std::promise<void> stopped;
  // Stop() runs on a thread of its own so that the test can give up waiting for it; called
  // directly, a hang would hold the test forever.
  std::thread stopper([&] {
    relay_->Stop();
    stopped.set_value();
  });
  if (stopped.get_future().wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "Stop() did not return";
    // _Exit does not flush stdio, so without this the failure message could be lost.
    fflush(stdout);
    std::_Exit(1);  // the relay's thread cannot be joined; nothing else can end this test
  }
  // Its two drains take 2 s each at most; a machine busy with other tests
  // adds to that, a stop held up by the streams would take far longer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  stopper.join();
  // The peers may be blocked in a send or a receive. Shutting the sockets down ends those calls,
  // and the clients must stay alive until the joins below are done.
  for (auto& page : pages) shutdown(page->fd(), SHUT_RDWR);
  for (std::thread& peer : peers) peer.join();
}

// libsoup bounds each frame of a message, not the message it assembles from
// them.
TEST_F(SocketRelayTest, AMessageOfEndlessFragmentsClosesWith1009AndMemoryStaysBounded) {
  TcpServer server([](int fd) { Receive(fd); });
  StartRelay({server.port()});
  RawClient page(RelayPort());
  page.SetTimeout(20);
  ASSERT_EQ(page.Request(RawClient::Handshake(PathOf(Url()))), 101);
  size_t heap = HeapInUse();
  constexpr size_t kFlood = 64 << 20;
  std::atomic<size_t> sent{0};
  std::thread sender([&] {
    const std::string fragment(64 << 10, 'f');
    if (!page.SendBytes(RawClient::Frame(fragment, 0x02))) return;  // binary, not final
    const std::string more = RawClient::Frame(fragment, 0x00);      // continuation, not final
    sent += fragment.size();
    while (sent < kFlood && page.SendBytes(more)) sent += fragment.size();
  });
  int opcode = 0;
  std::string payload;
  while (page.ReadFrame(opcode, payload) && opcode != 8) {
  }
  EXPECT_EQ(opcode, 8) << "a close frame";
  // A close frame may carry no code. Padding to two bytes keeps the reads below in range; an empty
  // payload then gives 0 and fails the check.
  payload.resize(std::max<size_t>(payload.size(), 2));
  // The code comes high byte first: 3 and 241 give 3 * 256 + 241 = 1009.
  EXPECT_EQ((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]),
            SOUP_WEBSOCKET_CLOSE_TOO_BIG);
  EXPECT_LT(HeapInUse(), heap + (4 << 20));
  // The sender may still be blocked in a send; this makes it fail so that the join returns.
  shutdown(page.fd(), SHUT_RDWR);
  sender.join();
  EXPECT_LT(sent, kFlood);
  EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 0; }));
}

}  // namespace
