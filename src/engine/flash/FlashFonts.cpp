#include "engine/flash/FlashFonts.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace engine {
namespace {

// fontconfig's default configuration, for when FONTCONFIG_FILE is unset.
constexpr const char* kSystemConfig = "/etc/fonts/fonts.conf";
constexpr const char* kFileName = "flash-fonts.conf";

// Families of the packages the client depends on: fonts-wqy-zenhei draws
// Chinese (and Latin), fonts-dejavu-core draws Latin closer to the Windows
// faces. Other CJK families come first where a player has them installed.
constexpr const char* kHei = "WenQuanYi Zen Hei";
constexpr const char* kHeiMono = "WenQuanYi Zen Hei Mono";
constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr const char* kNotoSans = "Noto Sans CJK SC";
constexpr const char* kNotoSerif = "Noto Serif CJK SC";

std::string Escaped(const char* text) {
  gchar* escaped = g_markup_escape_text(text, -1);
  std::string out(escaped);
  g_free(escaped);
  return out;
}

}  // namespace

const std::vector<FlashFontAlias>& FlashFonts::Aliases() {
  // Chinese games name the Windows fonts by their Chinese and their English
  // names.
  static const std::vector<FlashFontAlias> aliases = {
      {"宋体", {kNotoSerif, kHei}},
      {"SimSun", {kNotoSerif, kHei}},
      {"新宋体", {kNotoSerif, kHei}},
      {"NSimSun", {kNotoSerif, kHei}},
      {"黑体", {kNotoSans, kHei}},
      {"SimHei", {kNotoSans, kHei}},
      {"微软雅黑", {kNotoSans, kHei}},
      {"Microsoft YaHei", {kNotoSans, kHei}},
      {"楷体", {kNotoSerif, kHei}},
      {"KaiTi", {kNotoSerif, kHei}},
      {"楷体_GB2312", {kNotoSerif, kHei}},
      {"KaiTi_GB2312", {kNotoSerif, kHei}},
      {"仿宋", {kNotoSerif, kHei}},
      {"FangSong", {kNotoSerif, kHei}},
      {"仿宋_GB2312", {kNotoSerif, kHei}},
      {"FangSong_GB2312", {kNotoSerif, kHei}},
      {"Arial", {kSans, kHei}},
      {"Tahoma", {kSans, kHei}},
      {"Verdana", {kSans, kHei}},
      {"Times New Roman", {kSerif, kHei}},
      {"Courier New", {kMono, kHeiMono}},
  };
  return aliases;
}

std::string FlashFonts::FontConfigXml(const std::string& system_config) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n"
      "  <include ignore_missing=\"yes\">" +
      Escaped(system_config.c_str()) + "</include>\n";
  for (const FlashFontAlias& alias : Aliases()) {
    xml += "  <alias binding=\"same\"><family>" + Escaped(alias.name) + "</family><prefer>";
    for (const char* family : alias.families) xml += "<family>" + Escaped(family) + "</family>";
    xml += "</prefer></alias>\n";
  }
  return xml + "</fontconfig>\n";
}

std::string FlashFonts::Install(const std::string& folder, std::string* why) {
  std::string path = Write(folder, why);
  if (!path.empty()) g_setenv("FONTCONFIG_FILE", path.c_str(), TRUE);
  return path;
}

std::string FlashFonts::Write(const std::string& folder, std::string* why) {
  std::string path = folder + "/" + kFileName;
  // A file of ours from an earlier run is the system's configuration no more.
  const char* current = g_getenv("FONTCONFIG_FILE");
  std::string system_config = current && *current && path != current ? current : kSystemConfig;
  GError* error = nullptr;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
      !g_file_set_contents(path.c_str(), FontConfigXml(system_config).c_str(), -1, &error)) {
    *why = error ? error->message : "cannot make " + folder;
    g_clear_error(&error);
    return std::string();
  }
  return path;
}

std::string FlashFonts::ConfigEntries() {
  // Flash's generic "_sans", "_serif" and "_typewriter" never reach the
  // canvas: the emulator draws them with its built-in font (Latin only).
  return "    deviceFontRenderer: \"canvas\",\n";
}

}  // namespace engine
