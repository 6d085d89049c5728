#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CefTypes.h"

namespace engine {

// The engine's own log file: messages of WebKit's GLib log domains and of the
// engine layer ("kestrune-engine"), one line each. The log handlers may run on
// any thread.
//
// The log names the addresses the player visits, their id among them, so the
// file is the player's alone (0600). The browser process and its web
// processes append to the same file (those in WebKit's sandbox, which cannot
// reach it, through the browser process); it is kept to kMaxBytes, and each
// start of the client keeps only the previous run's log beside it (".1").
class EngineLog {
 public:
  static constexpr long kMaxBytes = 8L * 1024 * 1024;
  static constexpr char kPreviousSuffix[] = ".1";

  static EngineLog& Get();

  // A new run's log at |path|: the previous run's becomes |path| + ".1",
  // replacing the one before. Call before any process of the run opens it.
  static void Rotate(const std::string& path);
  // Opens |path| for appending and installs the log handlers. An empty path
  // or LOGSEVERITY_DISABLE writes nothing.
  bool Open(const std::string& path, cef_log_severity_t severity);
  // A web process in WebKit's sandbox cannot open the file: it installs the
  // handlers with |forward| instead, which gets each line (on any thread)
  // to hand it to the browser process.
  void Forward(std::function<void(const std::string& line)> forward, cef_log_severity_t severity);
  void Close();
  void Write(const char* domain, const char* level, const char* message);
  // A line a web process forwarded: written as one line of at most
  // kMaxForwardedLine bytes.
  void WriteForwarded(const std::string& line);
  const std::string& path() const { return path_; }

  static constexpr size_t kMaxForwardedLine = 4096;

 private:
  static void Handler(const char* domain, int level, const char* message, void* self);
  void InstallHandlers(cef_log_severity_t severity);
  // Under |lock_|.
  void Append(const std::string& line);

  std::mutex lock_;
  std::function<void(const std::string& line)> forward_;
  FILE* file_ = nullptr;
  bool full_ = false;  // kMaxBytes reached: the rest of this process's messages are dropped
  std::string path_;
  std::vector<std::pair<std::string, unsigned>> handlers_;
};

// Logs a message of the engine layer.
void LogEngine(const char* level, const std::string& message);

}  // namespace engine
