/*
 * Turns the locale names GLib reports into a list of unique language tags, kept in the given order
 * and never empty.
 */
#include "engine/webkit/PreferredLanguages.h"

#include <glib.h>

#include <algorithm>

namespace engine {
namespace {

// "zh_CN.UTF-8@latin" → "zh-CN"; empty when it names no language.
std::string LanguageTag(const std::string& name) {
  std::string tag = name.substr(0, name.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return std::string();
  // One character outside ASCII letters, digits, underscore and hyphen rejects the whole name.
  for (char& c : tag) {
    if (c == '_') c = '-';
    else if (!g_ascii_isalnum(c) && c != '-') return std::string();
  }
  return tag;
}

}  // namespace

std::vector<std::string> PreferredLanguages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> tags;
  for (const std::string& name : locale_names) {
    std::string tag = LanguageTag(name);
    // Names that differ only in their encoding give the same tag: "zh_CN.UTF-8", "zh_CN", "zh",
    // "C" become "zh-CN", "zh".
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  if (tags.empty()) tags.push_back("en-US");
  return tags;
}

std::vector<std::string> PreferredLanguagesOfProcess() {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) names.emplace_back(*name);
  return PreferredLanguages(names);
}

}  // namespace engine
