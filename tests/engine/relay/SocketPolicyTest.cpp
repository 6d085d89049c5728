// Game servers the client does not list: Flash Player's socket policy rules,
// and the relay asking for policies before it connects, against real TCP
// servers on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "engine/relay/RelayTestSupport.h"
#include "engine/relay/SocketPolicy.h"
#include "engine/relay/SocketRelay.h"

using engine::SocketPolicy;
using engine::SocketRelay;
using namespace relay_test;

namespace {

std::string Policy(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE cross-domain-policy SYSTEM "
         "\"http://www.adobe.com/xml/dtds/cross-domain-policy.dtd\">\n<cross-domain-policy>\n" +
         entries + "\n</cross-domain-policy>";
}

std::string Allow(const std::string& domain, const std::string& ports) {
  return "<allow-access-from domain=\"" + domain + "\" to-ports=\"" + ports + "\"/>";
}

TEST(SocketPolicyTest, GrantsAsFlashPlayerRead) {
  struct Case {
    std::string policy;
    const char* movie_host;
    int port, served_from;
    bool allowed;
  } cases[] = {
      {Policy(Allow("*", "*")), "any.example", 5000, 843, true},
      {Policy(Allow("game.example", "5000")), "Game.Example", 5000, 843, true},
      {Policy(Allow("game.example", "5000")), "www.game.example", 5000, 843, false},
      {Policy(Allow("*.game.example", "4000-4999,5000")), "s1.game.example", 5000, 843, true},
      {Policy(Allow("*.game.example", "4000-4999")), "game.example", 4500, 843, true},
      {Policy(Allow("*.game.example", "4000-4999")), "evilgame.example", 4500, 843, false},
      {Policy(Allow("*", "4000-4999")), "game.example", 5000, 843, false},
      {Policy(Allow("*", "80, 443")), "game.example", 443, 843, true},
      {Policy(Allow("*", "*")), "game.example", 443, 5000, false},  // from a high port: high ports only
      {Policy(Allow("*", "*")), "game.example", 5001, 5000, true},
      {Policy("<allow-access-from domain=\"*\"/>"), "game.example", 5000, 843, false},  // no to-ports
      {Policy("<site-control permitted-cross-domain-policies=\"none\"/>" + Allow("*", "*")), "game.example", 5000,
       843, false},
      {Policy(Allow("10.0.0.1", "*")), "10.0.0.1", 5000, 843, true},
      {"<cross-domain-policy><nested>" + Allow("*", "*") + "</nested></cross-domain-policy>", "game.example", 5000,
       843, false},
      {"<hello/>", "game.example", 5000, 843, false},
      {"<cross-domain-policy>" + Allow("*", "*"), "game.example", 5000, 843, false},  // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy + " / " + c.movie_host + " " + std::to_string(c.port));
    EXPECT_EQ(SocketPolicy::Parse(c.policy).Allows(c.movie_host, c.port, c.served_from), c.allowed);
  }
  EXPECT_EQ(SocketPolicy::Parse(Policy("<site-control permitted-cross-domain-policies=\"master-only\"/>")).site_control(),
            SocketPolicy::SiteControl::kMasterOnly);
}

// A server answering every policy request with |policy| (nothing: it closes),
// counting the requests; a connection that asks for no policy is echoed.
// "{PORT}" in |policy| stands for the server's own port.
class PolicyServer {
 public:
  explicit PolicyServer(std::string policy) : server_([this](int fd) { Serve(fd); }) {
    if (size_t at = policy.find("{PORT}"); at != std::string::npos) policy.replace(at, 6, std::to_string(port()));
    policy_ = std::move(policy);  // before any connection comes
  }
  int port() const { return server_.port(); }
  int policy_requests() const { return policy_requests_; }
  int game_connections() const { return game_connections_; }

 private:
  void Serve(int fd) {
    std::string first = Receive(fd, sizeof "<policy-file-request/>");
    if (first == std::string("<policy-file-request/>", sizeof "<policy-file-request/>")) {
      ++policy_requests_;
      if (!policy_.empty()) SendAll(fd, std::string(policy_.c_str(), policy_.size() + 1));
      return;
    }
    ++game_connections_;
    SendAll(fd, first);
    Echo(fd);
  }

  std::string policy_;
  std::atomic<int> policy_requests_{0}, game_connections_{0};
  TcpServer server_;
};

constexpr const char* kLoopbackSite = "127.0.0.1:8632";
constexpr const char* kLoopbackOrigin = "http://127.0.0.1:8632";
const std::string kGreeting = std::string(sizeof "<policy-file-request/>", 'g');

class SocketTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override { session_ = soup_session_new(); }
  void TearDown() override {
    relay_.reset();
    g_object_unref(session_);
  }
  // A relay for pages of |site| whose master policies come from |master|.
  void StartRelay(int master, const char* site = kLoopbackSite, int requests_per_minute = 30,
                  std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    engine::SocketTargets targets;
    targets.enabled = true;
    targets.policy.master_port = master;
    targets.policy.requests_per_minute = requests_per_minute;
    targets.policy.timeout = timeout;
    relay_ = SocketRelay::Start({}, engine::ParseSocketSites(site), SocketRelay::Limits(), targets);
    ASSERT_TRUE(relay_);
  }
  std::string Target(int port, const std::string& movie_host = "127.0.0.1") const {
    return relay_->TargetBase() + std::to_string(port) + "/127.0.0.1/" + movie_host;
  }

  SoupSession* session_ = nullptr;
  std::unique_ptr<SocketRelay> relay_;
};

// The master policy (port 843 in the field) settles it when it can; the
// target's own port is asked only where the master lets it be; no game
// connection is made unless a policy grants the movie's host.
TEST_F(SocketTargetsTest, ConnectsOnlyWhereAPolicyGrantsIt) {
  struct Case {
    const char* what;
    std::string master;  // empty: the master port answers nothing
    std::string own;     // the target port's own policy; "{PORT}" is its port
    bool opens;
    int own_requests;
  } cases[] = {
      {"the master grants it", Policy(Allow("127.0.0.1", "1024-65535")), "", true, 0},
      {"the target's own grants it", "", Policy(Allow("127.0.0.1", "{PORT}")), true, 1},
      {"the master does not, the target does", Policy(Allow("127.0.0.1", "1-2")),
       Policy(Allow("*", "{PORT}")), true, 1},
      {"master only", Policy("<site-control permitted-cross-domain-policies=\"master-only\"/>"),
       Policy(Allow("*", "*")), false, 0},
      {"the master permits none", Policy("<site-control permitted-cross-domain-policies=\"none\"/>" + Allow("*", "*")),
       Policy(Allow("*", "*")), false, 0},
      {"another movie host", "", Policy(Allow("game.example", "*")), false, 1},
      {"no policy anywhere", "", "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PolicyServer master(c.master);
    auto target = std::make_unique<PolicyServer>(c.own);
    StartRelay(master.port());
    PageSocket page(session_, Target(target->port()), kLoopbackOrigin);
    EXPECT_EQ(page.WaitOpen(), c.opens) << page.status();
    if (c.opens) {
      page.Send(kGreeting);
      EXPECT_TRUE(RunUntil([&] { return page.received() == kGreeting; }));
    } else {
      EXPECT_EQ(page.status(), SOUP_STATUS_FORBIDDEN);
    }
    EXPECT_EQ(master.policy_requests(), 1);
    EXPECT_EQ(target->policy_requests(), c.own_requests);
    EXPECT_EQ(target->game_connections(), c.opens ? 1 : 0);
    relay_.reset();
  }
}

TEST_F(SocketTargetsTest, RefusedBeforeAnyRequest) {
  PolicyServer master(Policy(Allow("*", "*")));
  PolicyServer target(Policy(Allow("*", "*")));
  // A platform on public addresses reaches no loopback server.
  StartRelay(master.port(), kSite);
  {
    PageSocket page(session_, Target(target.port()), kPageOrigin);
    EXPECT_FALSE(page.WaitOpen());
    EXPECT_EQ(page.status(), SOUP_STATUS_FORBIDDEN);
  }
  // Malformed targets.
  for (const std::string& tail : {std::string("0/127.0.0.1/127.0.0.1"), std::string("70000/127.0.0.1/a"),
                                  std::string("5000/bad%20host/127.0.0.1"), std::string("5000/127.0.0.1"),
                                  std::string("5000/127.0.0.1/a/b")}) {
    SCOPED_TRACE(tail);
    PageSocket page(session_, relay_->TargetBase() + tail, kPageOrigin);
    EXPECT_FALSE(page.WaitOpen());
    EXPECT_EQ(page.status(), SOUP_STATUS_NOT_FOUND);
  }
  // A page of another site, with the secret.
  {
    PageSocket page(session_, Target(target.port()), "http://other.example");
    EXPECT_FALSE(page.WaitOpen());
    EXPECT_EQ(page.status(), SOUP_STATUS_FORBIDDEN);
  }
  EXPECT_EQ(master.policy_requests() + target.policy_requests() + target.game_connections(), 0);
}

// A master port that takes the request and never answers is given up on
// after the timeout; the target's own policy then counts.
TEST_F(SocketTargetsTest, AMasterThatNeverAnswersIsGivenUpOn) {
  TcpServer silent([](int fd) { Receive(fd); });
  PolicyServer target(Policy(Allow("127.0.0.1", "{PORT}")));
  StartRelay(silent.port(), kLoopbackSite, 30, std::chrono::milliseconds(300));
  PageSocket page(session_, Target(target.port()), kLoopbackOrigin);
  EXPECT_TRUE(page.WaitOpen()) << page.status();
  EXPECT_EQ(silent.accepted(), 1);
  EXPECT_EQ(target.policy_requests(), 1);
}

// Policies are asked for at a bounded rate, and what a server answered is
// kept for the run.
TEST_F(SocketTargetsTest, PolicyRequestsAreKeptAndRateLimited) {
  PolicyServer master(Policy(Allow("*", "1024-65535")));
  PolicyServer first(""), second("");
  StartRelay(master.port(), kLoopbackSite, 1);
  for (int round = 0; round < 2; ++round) {
    PageSocket page(session_, Target(first.port()), kLoopbackOrigin);
    EXPECT_TRUE(page.WaitOpen());
  }
  EXPECT_TRUE(RunUntil([&] { return first.game_connections() == 2; })) << first.game_connections();
  EXPECT_EQ(master.policy_requests(), 1);
  // Another address would need a request of its own: over the rate.
  PageSocket page(session_, relay_->TargetBase() + std::to_string(second.port()) + "/127.0.0.2/127.0.0.1",
                  kLoopbackOrigin);
  EXPECT_FALSE(page.WaitOpen());
  EXPECT_EQ(page.status(), SOUP_STATUS_FORBIDDEN);
}

}  // namespace
