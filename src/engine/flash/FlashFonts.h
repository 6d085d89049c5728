#pragma once

#include <string>
#include <vector>

namespace engine {

// A device-font name that Flash games ask for and the system families that
// draw it, best first.
struct FlashFontAlias {
  const char* name;
  std::vector<const char*> families;
};

// Device fonts as the Flash plug-in drew them: with the system's fonts. The
// emulator draws device text with the browser's canvas, which asks
// fontconfig for the family the movie names ("宋体", "Arial"...).
// Those are Windows fonts; fontconfig aliases bound "same" map each to the
// families the client's package depends on (WenQuanYi Zen Hei for Chinese,
// DejaVu for Latin), and WebKit accepts such strongly bound aliases in place
// of the family it asked for. Web processes inherit the UI process's
// environment, so FONTCONFIG_FILE pointing at a file that includes the
// system's configuration and adds the aliases reaches them all.
class FlashFonts {
 public:
  // The names games use and what draws them.
  static const std::vector<FlashFontAlias>& Aliases();

  // A fontconfig file that includes |system_config| (the configuration in
  // force so far) and adds Aliases().
  static std::string FontConfigXml(const std::string& system_config);

  // Writes the file into |folder| (made if missing) and points the
  // environment's FONTCONFIG_FILE at it, for web processes started from now
  // on; only while the process has no other thread (see
  // WebProcessEnvironment). The path of the file, or empty (and the reason
  // in |why|) when it could not be written; device text then falls back to
  // the system's own matches.
  static std::string Install(const std::string& folder, std::string* why);
  // Writes the file only; its path or empty, as Install.
  static std::string Write(const std::string& folder, std::string* why);

  // The emulator's configuration entries (JavaScript object members, each
  // line ending in ","): device text through the canvas.
  static std::string ConfigEntries();
};

}  // namespace engine
