#pragma once

#include <cstdio>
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
// processes append to the same file; it is kept to kMaxBytes, and each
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
  void Close();
  void Write(const char* domain, const char* level, const char* message);
  const std::string& path() const { return path_; }

 private:
  static void Handler(const char* domain, int level, const char* message, void* self);

  std::mutex lock_;
  FILE* file_ = nullptr;
  bool full_ = false;  // kMaxBytes reached: the rest of this process's messages are dropped
  std::string path_;
  std::vector<std::pair<std::string, unsigned>> handlers_;
};

// Logs a message of the engine layer.
void LogEngine(const char* level, const std::string& message);

}  // namespace engine
