/*
 * Sends GLib log messages of a fixed list of domains, and the engine's own, either to an
 * append-only file or to a forwarding callback. Open and Forward first close what was set up
 * before, then set their sink under the lock and install the GLib handlers last, so a handler
 * finds its sink ready. A message passes from Handler to Write, which formats it and appends it or
 * hands it to the callback. Lines from other processes enter at WriteForwarded and meet the same
 * size bound in Append.
 */
#include "engine/EngineLog.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

namespace engine {
namespace {

// WebKit's own domains and ours. Messages of other libraries stay where they
// go by default.
const char* const kDomains[] = {"WebKit", "WebKit2", "JavaScriptCore", "libsoup", "kestrune-engine"};

// GLib may set the fatal or recursion flag beside the level, so bits are tested instead of
// comparing for equality: a fatal warning still reads "WARNING".
const char* LevelName(int level) {
  if (level & G_LOG_LEVEL_ERROR) return "ERROR";
  if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
  if (level & G_LOG_LEVEL_WARNING) return "WARNING";
  if (level & G_LOG_LEVEL_MESSAGE) return "MESSAGE";
  if (level & G_LOG_LEVEL_INFO) return "INFO";
  return "DEBUG";
}

// GLib picks a handler only if its mask covers every bit of the message, so the fatal and
// recursion flags are part of each mask; without them such messages would bypass the log. Default
// and info severity share the last case, which leaves out only debug messages.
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

// rename replaces an existing previous log in one step, and fails without effect when there is no
// log yet. A process that already had the file open would go on writing to the renamed one.
void EngineLog::Rotate(const std::string& path) {
  if (path.empty()) return;
  const std::string previous = path + kPreviousSuffix;
  if (::rename(path.c_str(), previous.c_str()) == 0)
    ::chmod(previous.c_str(), 0600);  // written before the log was kept private
}

// The former sink is closed even when this call then returns false, so a failed Open leaves no log
// at all.
bool EngineLog::Open(const std::string& path, cef_log_severity_t severity) {
  Close();
  if (path.empty() || severity == LOGSEVERITY_DISABLE) return false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // O_APPEND puts each write at the file's current end, which the processes sharing the file
    // rely on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // a log of an older version may be readable by all
    file_ = fdopen(fd, "a");
    // A failed fdopen does not take over the descriptor, so it has to be closed here.
    if (!file_) {
      ::close(fd);
      return false;
    }
    full_ = false;
    path_ = path;
  }
  InstallHandlers(severity);
  return true;
}

void EngineLog::Forward(std::function<void(const std::string& line)> forward, cef_log_severity_t severity) {
  Close();
  if (!forward || severity == LOGSEVERITY_DISABLE) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    forward_ = std::move(forward);
  }
  InstallHandlers(severity);
}

// Both callers run Close first, so handlers_ holds one set at a time. The domain is kept with each
// id because removal needs both.
void EngineLog::InstallHandlers(cef_log_severity_t severity) {
  auto levels = static_cast<GLogLevelFlags>(LevelMask(severity));
  for (const char* domain : kDomains)
    handlers_.emplace_back(domain, g_log_set_handler(domain, levels, reinterpret_cast<GLogFunc>(&EngineLog::Handler), this));
}

// A Write that comes after this finds neither callback nor file, and Append drops its line.
void EngineLog::Close() {
  for (const auto& [domain, id] : handlers_) g_log_remove_handler(domain.c_str(), id);
  handlers_.clear();
  std::lock_guard<std::mutex> hold(lock_);
  if (file_) fclose(file_);
  file_ = nullptr;
  forward_ = nullptr;
  path_.clear();
}

void EngineLog::Write(const char* domain, const char* level, const char* message) {
  char stamp[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // 5 March, 14:07:09 gives "0305/140709", and the line begins like
  // "[0305/140709:4242:WARNING:WebKit] ".
  strftime(stamp, sizeof stamp, "%m%d/%H%M%S", &local);
  // The id as this process's namespace numbers it (in a sandbox, its own).
  const std::string line = std::string("[") + stamp + ":" + std::to_string(getpid()) + ":" + level + ":" +
                           (domain ? domain : "") + "] " + (message ? message : "");
  std::function<void(const std::string&)> forward;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!forward_) {
      Append(line);
      return;
    }
    // The copy stays callable even if Close clears forward_ on another thread meanwhile.
    forward = forward_;
  }
  // Outside the lock: forwarding may log itself.
  forward(line);
}

// Goes straight to Append and never to forward_. The cut comes first and each line break becomes
// one space, so a 5000-byte line ends up as exactly 4096 bytes.
void EngineLog::WriteForwarded(const std::string& line) {
  std::string one = line.substr(0, kMaxForwardedLine);
  for (char& c : one)
    if (c == '\n' || c == '\r') c = ' ';
  std::lock_guard<std::mutex> hold(lock_);
  Append(one);
}

void EngineLog::Append(const std::string& line) {
  if (!file_ || full_) return;
  // Every process of the run appends to this file: its size, not what this
  // process wrote, is what is bounded.
  struct stat info;
  // The size is checked before writing, so the line that crosses the bound is still written whole:
  // at 8388607 bytes one more goes in, and the next attempt leaves the notice instead.
  if (::fstat(fileno(file_), &info) == 0 && info.st_size >= kMaxBytes) {
    full_ = true;
    fprintf(file_, "[%d:WARNING:kestrune-engine] The log has reached %ld MiB; further messages are dropped\n",
            static_cast<int>(getpid()), kMaxBytes / (1024 * 1024));
    fflush(file_);
    return;
  }
  fprintf(file_, "%s\n", line.c_str());
  // Flushing each line keeps the size that fstat reports up to date for every process.
  fflush(file_);
}

void EngineLog::Handler(const char* domain, int level, const char* message, void* self) {
  static_cast<EngineLog*>(self)->Write(domain, LevelName(level), message);
}

// Calls Write directly, so the severity mask given to the GLib handlers does not filter these
// messages.
void LogEngine(const char* level, const std::string& message) {
  EngineLog::Get().Write("kestrune-engine", level, message.c_str());
}

}  // namespace engine
