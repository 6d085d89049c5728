/*
 * Finds an account's settings file and reads or changes the page zoom and mute in it. The object
 * holds nothing but the path: each getter and setter opens its own SettingsFile on path_, and a
 * setter returns what Save returns. With an empty path_ the getters give defaults and the setters
 * return false without touching a file.
 */
#include "forms/GameSettings.h"

#include "forms/PageZoom.h"
#include "platform/Paths.h"
#include "platform/SettingsFile.h"
#include "platform/Text.h"
#include "platform/UserFolders.h"

namespace dor_eved {

namespace {

constexpr char kZoomGroup[] = "zoom";
constexpr char kSoundGroup[] = "sound";
constexpr char kMutedKey[] = "muted";

std::string ZoomKey(const std::u16string& host) { return platform::SettingsFile::KeyFor(platform::ToUtf8(host)); }

char16_t ToLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

std::u16string GameSettings::PathFor(const std::u16string& account) {
  const std::u16string identity = platform::OwnConfigFile(platform::GetProgramFolder(), account);
  const std::u16string folder = platform::FolderOf(identity);
  // An empty folder must stay empty: adding the name would give a bare "game.ini", relative to the
  // working directory, and path_ would no longer count as unset.
  return folder.empty() ? std::u16string() : folder + u"game.ini";
}

std::u16string GameSettings::HostOf(const std::u16string& address) {
  const size_t scheme_end = address.find(u"://");
  if (scheme_end == std::u16string::npos) return {};
  const size_t start = scheme_end + 3;
  const size_t end = address.find_first_of(u"/?#|", start);
  std::u16string authority = address.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  // Drops user info up to the last "@": "me@h:80" leaves "h:80".
  if (const size_t at = authority.rfind(u'@'); at != std::u16string::npos) authority.erase(0, at + 1);
  for (char16_t& c : authority) c = ToLower(c);
  return authority;
}

int GameSettings::Zoom(const std::u16string& host) const {
  if (path_.empty() || host.empty()) return PageZoom::kDefault;
  const auto kept = platform::SettingsFile(path_).GetInt(kZoomGroup, ZoomKey(host));
  // A stored 120 comes back as 125, the nearest step.
  return kept ? PageZoom::Valid(*kept) : PageZoom::kDefault;
}

bool GameSettings::SetZoom(const std::u16string& host, int percent) const {
  if (path_.empty() || host.empty()) return false;
  platform::SettingsFile file(path_);
  // The default is kept as no entry at all, which Zoom reads back as kDefault.
  if (percent == PageZoom::kDefault)
    file.Remove(kZoomGroup, ZoomKey(host));
  else
    file.SetInt(kZoomGroup, ZoomKey(host), percent);
  return file.Save();
}

bool GameSettings::Muted() const {
  return !path_.empty() && platform::SettingsFile(path_).GetBool(kSoundGroup, kMutedKey).value_or(false);
}

bool GameSettings::SetMuted(bool muted) const {
  if (path_.empty()) return false;
  platform::SettingsFile file(path_);
  file.SetBool(kSoundGroup, kMutedKey, muted);
  return file.Save();
}

}  // namespace dor_eved
