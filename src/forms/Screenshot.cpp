/*
 * Saves a window's image under the first unused name built from the local time, making the folder
 * first when it is missing.
 */
#include "forms/Screenshot.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"
#include "platform/window/WindowApi.h"

namespace dor_eved {

namespace {

// Enough for any second of one folder.
constexpr int kMaxAttempts = 100;

}  // namespace

std::u16string Screenshot::FileName(const std::tm& local_time, int attempt) {
  char text[64] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local_time);
  std::string name = text;
  if (attempt > 1) name += "_" + std::to_string(attempt);
  return platform::FromUtf8(name + ".png");
}

std::u16string Screenshot::Folder() { return platform::CombinePath(platform::PicturesFolder(), u"Kestrune"); }

std::u16string Screenshot::Save(platform::WindowHandle window) {
  const std::u16string folder = Folder();
  if (!platform::DirectoryExists(folder) && !platform::CreateDirectoryTree(folder)) return {};
  // Read once before the loop, so the attempts differ in their suffix alone: the first has none,
  // the second ends in "_2".
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::u16string path = platform::CombinePath(folder, FileName(local, attempt));
    if (platform::PathExists(path)) continue;
    // A failed save ends the search; only a name already taken leads to another attempt.
    return platform::SaveWindowImage(window, path) ? path : std::u16string();
  }
  return {};
}

}  // namespace dor_eved
