// The socket relay against a direct loopback TCP connection to the same
// server, alternating in one run:
//   1. round trip: 32 bytes to an echo server and back, one after the other
//      (5 rounds of 2,000 trips each way of connecting; medians of all);
//   2. throughput: 256 MiB from the page to the server, and 256 MiB from the
//      server to the page (3 rounds; medians).
// The page side is a blocking WebSocket client (the relay tests' RawClient),
// so what is measured beyond the direct connection is the relay itself plus
// the WebSocket framing. Beside the wall times it prints the CPU time of the
// relay's thread (from the scheduler's run-time count in /proc) per trip and
// per byte: on a loaded machine the wall times also measure the load, the
// thread's CPU time much less so.
//   build/default/bench/relay/bench_relay [trips]
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/relay/SocketRelay.h"
#include "engine/relay/RelayTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using relay_test::RawClient;

constexpr size_t kTripBytes = 32;
constexpr int kTripRounds = 5;
constexpr int kTripsPerRound = 2000;
constexpr size_t kBulkBytes = size_t{256} << 20;
constexpr size_t kBulkChunk = 64 << 10;
constexpr int kBulkRounds = 3;

// Nanoseconds the relay's thread has run so far.
double RelayThreadCpuNs() {
  DIR* tasks = opendir("/proc/self/task");
  double ns = 0;
  while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
    std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (name == "kestrune-relay") std::ifstream(task + "/schedstat") >> ns;
  }
  if (tasks) closedir(tasks);
  return ns;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Count(size_t bytes) {
  std::string text(8, '\0');
  for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(uint64_t(bytes) >> (56 - 8 * i));
  return text;
}

size_t ReadCount(int fd) {
  std::string bytes = relay_test::Receive(fd, 8);
  size_t value = 0;
  for (char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

// The server: the first byte picks the part it plays.
//   'e'          echo everything
//   's' COUNT    take COUNT bytes, then answer one byte
//   'o' COUNT    send COUNT bytes
void Serve(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::string role = relay_test::Receive(fd, 1);
  if (role == "e") return relay_test::Echo(fd);
  size_t count = ReadCount(fd);
  static const std::string chunk(kBulkChunk, 'x');
  if (role == "s") {
    char buffer[kBulkChunk];
    for (size_t got = 0; got < count;) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      got += static_cast<size_t>(n);
    }
    relay_test::SendAll(fd, "k");
  } else if (role == "o") {
    for (size_t sent = 0; sent < count; sent += chunk.size())
      if (!relay_test::SendAll(fd, std::string_view(chunk).substr(0, std::min(chunk.size(), count - sent)))) return;
  }
}

// One way of reaching the server: bytes out, bytes in.
class Path {
 public:
  virtual ~Path() = default;
  virtual bool Send(std::string_view bytes) = 0;
  // Reads until |size| bytes have come.
  virtual bool Receive(size_t size) = 0;
};

class DirectPath : public Path {
 public:
  explicit DirectPath(int port) : fd_(relay_test::ConnectLoopback(port)) {}
  ~DirectPath() override { close(fd_); }
  bool Send(std::string_view bytes) override { return relay_test::SendAll(fd_, bytes); }
  bool Receive(size_t size) override {
    char buffer[kBulkChunk];
    for (size_t got = 0; got < size;) {
      ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, size - got), 0);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
};

class RelayPath : public Path {
 public:
  RelayPath(int relay_port, const std::string& path) : client_(relay_port) {
    open_ = client_.Request(RawClient::Handshake(path)) == 101;
  }
  bool open() const { return open_; }
  // Large sends go as 64 KiB messages, masked once beforehand.
  bool Send(std::string_view bytes) override {
    if (bytes.size() <= kBulkChunk) return client_.SendBinary(bytes);
    static const std::string frame = RawClient::Frame(std::string(kBulkChunk, 'x'));
    for (size_t sent = 0; sent < bytes.size(); sent += kBulkChunk)
      if (!client_.SendBytes(frame)) return false;
    return true;
  }
  bool Receive(size_t size) override {
    int opcode = 0;
    std::string payload;
    for (size_t got = 0; got < size; got += payload.size())
      if (!client_.ReadFrame(opcode, payload) || opcode != 2) return false;
    return true;
  }

 private:
  RawClient client_;
  bool open_ = false;
};

// Microseconds per trip.
std::vector<double> Trips(Path& path, int count) {
  const std::string message(kTripBytes, 'p');
  std::vector<double> trips;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    if (!path.Send(message) || !path.Receive(message.size())) break;
    trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return trips;
}

// MB/s (10^6 bytes) one way: by the wall clock, and per second of the
// relay thread's CPU time.
struct Rate {
  double wall = 0;
  double relay_cpu = 0;
};

Rate Measure(const std::function<bool()>& transfer) {
  double cpu = RelayThreadCpuNs();
  auto start = Clock::now();
  if (!transfer()) return Rate();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu_seconds = (RelayThreadCpuNs() - cpu) / 1e9;
  return {kBulkBytes / seconds / 1e6, cpu_seconds > 0 ? kBulkBytes / cpu_seconds / 1e6 : 0};
}

Rate PageToServer(Path& path) {
  static const std::string bulk(kBulkBytes, 'x');
  return Measure([&] { return path.Send("s" + Count(kBulkBytes)) && path.Send(bulk) && path.Receive(1); });
}

Rate ServerToPage(Path& path) {
  return Measure([&] { return path.Send("o" + Count(kBulkBytes)) && path.Receive(kBulkBytes); });
}

}  // namespace

int main(int argc, char** argv) {
  // "trips": the round trips only (for a profiler).
  const bool trips_only = argc > 1 && std::string(argv[1]) == "trips";
  relay_test::TcpServer server(&Serve);
  std::unique_ptr<engine::SocketRelay> relay = engine::SocketRelay::Start({{"127.0.0.1", server.port()}},
                                                                          engine::ParseSocketSites(relay_test::kSite));
  if (!relay) {
    std::fprintf(stderr, "the relay did not start\n");
    return 1;
  }
  const std::string url = relay->Proxies()[0].url;
  const int relay_port = std::stoi(url.substr(std::strlen("ws://127.0.0.1:")));
  const std::string path = url.substr(url.find('/', 5));
  auto through_relay = [&] {
    auto relayed = std::make_unique<RelayPath>(relay_port, path);
    if (!relayed->open()) std::fprintf(stderr, "the relay refused the page\n");
    return relayed;
  };

  std::vector<double> direct_trips, relay_trips;
  double trip_cpu_ns = 0;
  {
    DirectPath direct(server.port());
    auto relayed = through_relay();
    direct.Send("e");
    relayed->Send("e");
    Trips(direct, 200);  // warm-up
    Trips(*relayed, 200);
    for (int round = 0; round < kTripRounds; ++round) {
      for (double trip : Trips(direct, kTripsPerRound)) direct_trips.push_back(trip);
      double cpu = RelayThreadCpuNs();
      for (double trip : Trips(*relayed, kTripsPerRound)) relay_trips.push_back(trip);
      trip_cpu_ns += RelayThreadCpuNs() - cpu;
    }
  }
  std::vector<double> direct_up, relay_up, relay_up_cpu, direct_down, relay_down, relay_down_cpu;
  for (int round = 0; round < (trips_only ? 0 : kBulkRounds); ++round) {
    direct_up.push_back(PageToServer(*std::make_unique<DirectPath>(server.port())).wall);
    Rate up = PageToServer(*through_relay());
    relay_up.push_back(up.wall);
    relay_up_cpu.push_back(up.relay_cpu);
    direct_down.push_back(ServerToPage(*std::make_unique<DirectPath>(server.port())).wall);
    Rate down = ServerToPage(*through_relay());
    relay_down.push_back(down.wall);
    relay_down_cpu.push_back(down.relay_cpu);
  }

  double direct_trip = Median(direct_trips), relay_trip = Median(relay_trips);
  std::printf("%-34s %12s %12s %8s %18s\n", "", "direct TCP", "relay", "ratio", "relay thread CPU");
  std::printf("%-34s %9.1f µs %9.1f µs %8.2f %12.1f µs/trip   (added %.1f µs; %zu trips each)\n",
              "round trip, 32 bytes (median)", direct_trip, relay_trip, relay_trip / direct_trip,
              trip_cpu_ns / 1e3 / relay_trips.size(), relay_trip - direct_trip, relay_trips.size());
  if (trips_only) return 0;
  std::printf("%-34s %7.0f MB/s %7.0f MB/s %8.2f %13.0f MB/s\n", "page to server, 256 MiB (median)",
              Median(direct_up), Median(relay_up), Median(relay_up) / Median(direct_up), Median(relay_up_cpu));
  std::printf("%-34s %7.0f MB/s %7.0f MB/s %8.2f %13.0f MB/s\n", "server to page, 256 MiB (median)",
              Median(direct_down), Median(relay_down), Median(relay_down) / Median(direct_down),
              Median(relay_down_cpu));
  std::printf("relay peak buffered per connection and direction: %zu bytes (limit %zu)\n",
              relay->stats().peak_buffered, relay->limits().buffer_bytes);
  return 0;
}
