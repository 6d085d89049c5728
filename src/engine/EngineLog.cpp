#include "engine/EngineLog.h"

#include <glib.h>

#include <unistd.h>

#include <ctime>

namespace engine {
namespace {

// WebKit's own domains and ours. Messages of other libraries stay where they
// go by default.
const char* const kDomains[] = {"WebKit", "WebKit2", "JavaScriptCore", "libsoup", "kestrune-engine"};

const char* LevelName(int level) {
  if (level & G_LOG_LEVEL_ERROR) return "ERROR";
  if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
  if (level & G_LOG_LEVEL_WARNING) return "WARNING";
  if (level & G_LOG_LEVEL_MESSAGE) return "MESSAGE";
  if (level & G_LOG_LEVEL_INFO) return "INFO";
  return "DEBUG";
}

int LevelMask(cef_log_severity_t severity) {
  int errors = G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION;
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      return G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION;
    case LOGSEVERITY_ERROR:
      return errors;
    case LOGSEVERITY_WARNING:
      return errors | G_LOG_LEVEL_WARNING;
    default:
      return errors | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO;
  }
}

}  // namespace

EngineLog& EngineLog::Get() {
  // Never destroyed: GLib may call the handlers until process exit.
  static EngineLog* log = new EngineLog();
  return *log;
}

bool EngineLog::Open(const std::string& path, cef_log_severity_t severity) {
  Close();
  if (path.empty() || severity == LOGSEVERITY_DISABLE) return false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    file_ = fopen(path.c_str(), "a");
    if (!file_) return false;
    path_ = path;
  }
  auto levels = static_cast<GLogLevelFlags>(LevelMask(severity));
  for (const char* domain : kDomains)
    handlers_.emplace_back(domain, g_log_set_handler(domain, levels, reinterpret_cast<GLogFunc>(&EngineLog::Handler), this));
  return true;
}

void EngineLog::Close() {
  for (const auto& [domain, id] : handlers_) g_log_remove_handler(domain.c_str(), id);
  handlers_.clear();
  std::lock_guard<std::mutex> hold(lock_);
  if (file_) fclose(file_);
  file_ = nullptr;
  path_.clear();
}

void EngineLog::Write(const char* domain, const char* level, const char* message) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!file_) return;
  char stamp[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%m%d/%H%M%S", &local);
  fprintf(file_, "[%s:%d:%s:%s] %s\n", stamp, static_cast<int>(getpid()), level, domain ? domain : "",
          message ? message : "");
  fflush(file_);
}

void EngineLog::Handler(const char* domain, int level, const char* message, void* self) {
  static_cast<EngineLog*>(self)->Write(domain, LevelName(level), message);
}

void LogEngine(const char* level, const std::string& message) {
  EngineLog::Get().Write("kestrune-engine", level, message.c_str());
}

}  // namespace engine
