// The socket relay against real TCP servers on loopback, with libsoup's
// WebSocket client standing in for a page.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <regex>

#include "engine/relay/SocketRelay.h"
#include "engine/relay/RelayTestSupport.h"

using engine::SocketRelay;
using namespace relay_test;
using namespace std::chrono_literals;

namespace {

class SocketRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { session_ = soup_session_new(); }
  void TearDown() override {
    relay_.reset();
    g_object_unref(session_);
  }

  void StartRelay(std::vector<int> ports, SocketRelay::Limits limits = SocketRelay::Limits()) {
    std::vector<engine::SocketEndpoint> endpoints;
    for (int port : ports) endpoints.push_back({"127.0.0.1", port});
    relay_ = SocketRelay::Start(endpoints, limits);
    ASSERT_TRUE(relay_);
  }
  std::string Url(size_t endpoint = 0) const { return relay_->Proxies().at(endpoint).url; }
  std::string PathOf(const std::string& url) const { return url.substr(url.find('/', 5)); }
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
  std::string secret = match[1];
  EXPECT_EQ(match[2], "0");
  ASSERT_TRUE(std::regex_match(proxies[1].url, match, kUrl)) << proxies[1].url;
  EXPECT_EQ(match[1], secret);
  EXPECT_EQ(match[2], "1");

  std::unique_ptr<SocketRelay> other = SocketRelay::Start({{"127.0.0.1", 1111}});
  ASSERT_TRUE(other);
  EXPECT_NE(other->Proxies()[0].url, proxies[0].url);
  EXPECT_FALSE(SocketRelay::Start({})) << "nothing to relay";
}

TEST_F(SocketRelayTest, SmallMessagesMakeTheRoundTripInOrder) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  std::string sent;
  for (int i = 0; i < 50; ++i) {
    std::string message = "<msg n=\"" + std::to_string(i) + "\"/>" + std::string(1, '\0');
    page.Send(message);
    sent += message;
  }
  EXPECT_TRUE(RunUntil([&] { return page.received().size() >= sent.size(); }));
  EXPECT_EQ(page.received(), sent);
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(SocketRelayTest, AMebibyteGoesEachWayIntact) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  const std::string data = Pattern(1 << 20, 7);
  for (size_t offset = 0; offset < data.size(); offset += 16 << 10)
    page.Send(std::string_view(data).substr(offset, 16 << 10));
  EXPECT_TRUE(RunUntil([&] { return page.received().size() >= data.size(); }));
  EXPECT_TRUE(page.received() == data) << "received " << page.received().size() << " bytes";
}

TEST_F(SocketRelayTest, AHundredPagesAtOnceEachGetTheirOwnAnswers) {
  TcpServer server(&Echo);
  StartRelay({server.port()});
  std::vector<std::unique_ptr<PageSocket>> pages;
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
  wrong[5] = wrong[5] == 'a' ? 'b' : 'a';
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
      {"plain HTTP", "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
      {"POST", "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 400},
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
  EXPECT_EQ(stats.refused, std::size(kCases) + 1);
  EXPECT_EQ(stats.tcp_connects, 0u);
  EXPECT_EQ(server.accepted(), 0);
  // The right request still goes through.
  RawClient client(RelayPort());
  EXPECT_EQ(client.Request(RawClient::Handshake(path)), 101);
}

TEST_F(SocketRelayTest, ConnectionsBeyondTheLimitAndUnreachableServersAreRefused) {
  TcpServer server(&Echo);
  int closed_port;
  {
    TcpServer gone([](int) {});
    closed_port = gone.port();
  }
  SocketRelay::Limits limits;
  limits.max_connections = 2;
  StartRelay({server.port(), closed_port}, limits);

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
  EXPECT_EQ(server.accepted(), 2);

  first.Close();
  EXPECT_TRUE(RunUntil([&] { return relay_->stats().connections == 1; }));
  PageSocket fourth(session_, Url());
  EXPECT_TRUE(fourth.WaitOpen());
}

TEST_F(SocketRelayTest, TheServerClosingFirstClosesThePageAfterEverything) {
  const std::string farewell = Pattern(300 << 10, 3);
  TcpServer server([&](int fd) {
    SendAll(fd, farewell);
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

TEST_F(SocketRelayTest, ThePageClosingFirstEndsTheServersStreamAfterEverything) {
  std::promise<std::string> heard;
  TcpServer server([&](int fd) { heard.set_value(Receive(fd)); });
  StartRelay({server.port()});
  PageSocket page(session_, Url());
  ASSERT_TRUE(page.WaitOpen());
  const std::string last_words = Pattern(200 << 10, 5);
  page.Send(last_words);
  page.Close();
  std::future<std::string> stream = heard.get_future();
  EXPECT_TRUE(RunUntil([&] { return stream.wait_for(0s) == std::future_status::ready; }));
  EXPECT_TRUE(stream.get() == last_words) << "end of stream after all the page sent";
  EXPECT_TRUE(RunUntil([&] { return page.closed() && relay_->stats().connections == 0; }));
}

TEST_F(SocketRelayTest, AServerThatFailsClosesThePageWithAnError) {
  TcpServer server([](int fd) {
    linger reset{1, 0};  // close() sends a reset instead of an end of stream
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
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
  EXPECT_EQ(relay_->stats().connections, 0);
  EXPECT_TRUE(RunUntil([&] { return page.closed(); }));
  EXPECT_EQ(page.close_code(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
  EXPECT_EQ(stream.wait_for(10s), std::future_status::ready) << "the server's connection ended";
  relay_->Stop();  // again: nothing happens
}

}  // namespace
