#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

// Writes the player's settings files on a thread of its own, so that a
// change made on the UI thread never waits for the disk (replacing a file
// syncs it before the rename). A file's texts are written in the order given,
// and of those still waiting only the newest; until it is on disk, readers of
// the file take it from here (Pending), so a change is seen at once wherever
// the file is read again. Any thread.
class SettingsWriter {
 public:
  // Lives as long as the process: its thread may still wait on it at exit.
  static SettingsWriter& Get();

  // Writes |text| to |path| later, making its folder (for the player alone)
  // first. A failed write leaves the file as it was.
  void Write(const std::string& path, std::string text);
  // The text given for |path| that is not on disk yet.
  std::optional<std::string> Pending(const std::string& path) const;
  // Returns once every text given so far has been written or has failed
  // (the client's exit).
  void Flush();

 private:
  struct Entry {
    std::string text;
    unsigned generation = 0;  // tells a newer text from the one being written
  };

  SettingsWriter() = default;
  void Run();
  static void WriteFile(const std::string& path, const std::string& text);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, Entry> waiting_;  // under |lock_|
  std::thread thread_;                    // started by the first Write
};

}  // namespace platform
