/*
 * Keeps a map from path to newest unwritten text, shared under one mutex by the callers and a
 * single worker thread. Write replaces the path's entry and wakes Run, which copies an entry,
 * writes it with the mutex released and then takes the mutex again to erase it. One condition
 * variable carries both signals: new work for Run, and an emptied map for Flush.
 */
#include "platform/SettingsWriter.h"

#include <glib.h>
#include <pthread.h>

#include <utility>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {

SettingsWriter& SettingsWriter::Get() {
  static SettingsWriter* writer = new SettingsWriter();
  return *writer;
}

void SettingsWriter::Write(const std::string& path, std::string text) {
  std::lock_guard<std::mutex> hold(lock_);
  Entry& entry = waiting_[path];
  entry.text = std::move(text);
  ++entry.generation;
  if (!thread_.joinable()) thread_ = std::thread(&SettingsWriter::Run, this);
  changed_.notify_all();
}

std::optional<std::string> SettingsWriter::Pending(const std::string& path) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = waiting_.find(path);
  if (found == waiting_.end()) return std::nullopt;
  return found->second.text;
}

void SettingsWriter::Flush() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.empty(); });
}

// The entry stays in |waiting_| while its text is written, so that readers
// keep getting it; a newer text given meanwhile is written next.
void SettingsWriter::Run() {
  pthread_setname_np(pthread_self(), "kestrune-settings");
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return !waiting_.empty(); });
    const auto next = waiting_.begin();
    const std::string path = next->first;
    // A copy, because Write may replace the entry's text while the mutex is released below.
    const Entry entry = next->second;
    hold.unlock();
    WriteFile(path, entry.text);
    hold.lock();
    auto written = waiting_.find(path);
    // If a second Write for the path came during the first one's disk write, the entry is at
    // generation 2 and the copy at 1, so the entry stays and the loop writes it again.
    if (written != waiting_.end() && written->second.generation == entry.generation) waiting_.erase(written);
    changed_.notify_all();
  }
}

void SettingsWriter::WriteFile(const std::string& path, const std::string& text) {
  const std::u16string folder = FolderOf(FromUtf8(path));
  if (!folder.empty() && !DirectoryExists(folder) && !CreateDirectoryTree(folder)) return;
  g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace platform
