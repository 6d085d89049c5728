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
class EngineLog {
 public:
  static EngineLog& Get();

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
  std::string path_;
  std::vector<std::pair<std::string, unsigned>> handlers_;
};

// Logs a message of the engine layer.
void LogEngine(const char* level, const std::string& message);

}  // namespace engine
