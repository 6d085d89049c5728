// The Flash plug-in's rules the engine keeps without a page: policy files,
// the emulator's rewritten addresses, the device-font aliases and the names
// of Flash's generic fonts in movies.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>

#include "engine/flash/CrossDomainPolicy.h"
#include "engine/flash/FlashFonts.h"
#include "engine/flash/FlashNetLoad.h"
#include "engine/flash/SwfFontNames.h"

namespace {

using engine::CrossDomainPolicy;

// The table pins how hosts are matched. "*.games.example" covers the bare domain and subdomains at
// any depth, but only at a dot, so "evilgames.example" stays out. Case is ignored on both sides,
// and an empty host matches nothing.
TEST(CrossDomainPolicyTest, AllowsTheSitesItNames) {
  const std::string kPolicy =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE cross-domain-policy SYSTEM "
      "\"http://www.adobe.com/xml/dtds/cross-domain-policy.dtd\">\n"
      "<cross-domain-policy>\n"
      "  <allow-access-from domain=\"*.games.example\"/>\n"
      "  <allow-access-from domain=\"127.0.0.1\" secure=\"false\"/>\n"
      "  <allow-access-from domain=\"PORTAL.example\"/>\n"
      "</cross-domain-policy>\n";
  CrossDomainPolicy policy = CrossDomainPolicy::Parse(kPolicy);
  struct Case {
    const char* host;
    bool origin_secure, site_secure, allowed;
  } cases[] = {
      {"games.example", false, false, true},
      {"s1.games.example", false, false, true},
      {"a.b.games.example", false, false, true},
      {"evilgames.example", false, false, false},
      {"games.example.evil", false, false, false},
      {"portal.example", false, false, true},
      {"Portal.Example", false, false, true},
      {"127.0.0.1", false, false, true},
      {"127.0.0.2", false, false, false},
      // An HTTPS site admits HTTP movies only where secure="false".
      {"127.0.0.1", false, true, true},
      {"portal.example", false, true, false},
      {"portal.example", true, true, true},
      {"", false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(policy.Allows(c.host, c.origin_secure, c.site_secure), c.allowed) << c.host << " " << c.site_secure;
}

TEST(CrossDomainPolicyTest, WhatIsNoPolicyAllowsNobody) {
  const char* kTexts[] = {
      "",
      "<html><body>Not Found</body></html>",
      "<cross-domain-policy><allow-access-from domain=\"*\"/>",  // cut short
      "<policy><allow-access-from domain=\"*\"/></policy>",
      // Entries count only directly under the root.
      "<cross-domain-policy><x><allow-access-from domain=\"*\"/></x></cross-domain-policy>",
      ("<cross-domain-policy><site-control permitted-cross-domain-policies=\"none\"/>"
       "<allow-access-from domain=\"*\"/></cross-domain-policy>"),
  };
  // The origin is secure and the site is not, so the HTTPS rule cannot be what refuses these; each
  // refusal has to come from the text itself.
  for (const char* text : kTexts) EXPECT_FALSE(CrossDomainPolicy::Parse(text).Allows("a.example", true, false)) << text;
  // The control case: the same "*" entry admits the host once the document is complete, correctly
  // rooted and without a site-control of "none".
  EXPECT_TRUE(CrossDomainPolicy::Parse("<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>")
                  .Allows("a.example", false, false));
}

TEST(FlashNetLoadTest, MoviesAndImagesAreDisplayContent) {
  struct Body {
    std::string bytes;
    bool display;
  } bodies[] = {
      {"FWS\x0a", true}, {"CWS\x0a", true}, {"ZWS\x0d", true}, {"\x89PNG\r\n\x1a\nIHDR", true},
      {"\xff\xd8\xff\xe0", true}, {"GIF89a..", true}, {"answer=1&x=2", false}, {"<data/>", false}, {"", false},
      {"FW", false},
  };
  // The kind is judged from the leading bytes alone, with no content type passed in. "FW" is one
  // byte short of a signature and counts as data.
  for (const Body& body : bodies) EXPECT_EQ(engine::FlashNetLoad::IsDisplayContent(body.bytes), body.display) << body.bytes;
}

// fontconfig itself reads the file the engine writes: each Windows name
// comes out as a family the client depends on.
TEST(FlashFontsTest, FontconfigMapsTheWindowsNamesToInstalledFamilies) {
  char* folder = g_dir_make_tmp("flash-fonts-XXXXXX", nullptr);
  std::string why;
  const char* before = g_getenv("FONTCONFIG_FILE");
  // Copied before Install changes the environment, because the pointer g_getenv returned may not
  // outlive that change. An empty copy stands for "was not set" when the variable is put back
  // below.
  std::string saved = before ? before : "";
  std::string path = engine::FlashFonts::Install(folder, &why);
  ASSERT_FALSE(path.empty()) << why;
  EXPECT_EQ(g_getenv("FONTCONFIG_FILE"), path);
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {
      {"宋体", "WenQuanYi Zen Hei"},   {"新宋体", "WenQuanYi Zen Hei"},  {"黑体", "WenQuanYi Zen Hei"},
      {"微软雅黑", "WenQuanYi Zen Hei"}, {"Microsoft YaHei", "WenQuanYi Zen Hei"}, {"楷体", "WenQuanYi Zen Hei"},
      {"仿宋", "WenQuanYi Zen Hei"},   {"SimSun", "WenQuanYi Zen Hei"}, {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},     {"Arial", "DejaVu Sans"},        {"Times New Roman", "DejaVu Serif"},
      {"Courier New", "DejaVu Sans Mono"},
  };
  for (const Case& c : cases) {
    // GLib splits this line by shell quoting rules without running a shell: the quotes keep names
    // with spaces in one argument. The child inherits FONTCONFIG_FILE, so it resolves names
    // through the file just written.
    std::string command = "fc-match -f '%{family[0]}' '" + std::string(c.name) + "'";
    gchar* out = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), &out, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string(out), c.family) << c.name;
    g_free(out);
  }
  // A second run's file includes the configuration in force before it, not
  // itself.
  EXPECT_EQ(engine::FlashFonts::Install(folder, &why), path);
  gchar* text = nullptr;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &text, nullptr, nullptr));
  // The first Install left FONTCONFIG_FILE naming this very path, so the second run finds its own
  // file as the configuration in force and must not write an include of it.
  EXPECT_EQ(std::string(text).find(path), std::string::npos);
  g_free(text);
  if (saved.empty())
    g_unsetenv("FONTCONFIG_FILE");
  else
    g_setenv("FONTCONFIG_FILE", saved.c_str(), TRUE);
  std::string remove = "rm -rf '" + std::string(folder) + "'";
  EXPECT_EQ(std::system(remove.c_str()), 0);
  g_free(folder);
}

// Movies made here: a header, a 1-bit stage rectangle, frame rate and count,
// then tags in long form.
std::string Tag(unsigned code, const std::string& content) {
  // The low six bits, all set, announce the long form, in which a four-byte length follows; the
  // code sits above them, low byte first. Code 48 gives 0x0C3F, stored as 3F 0C.
  std::string tag{static_cast<char>((code << 6 | 0x3f) & 0xff), static_cast<char>(code >> 2)};
  uint32_t length = static_cast<uint32_t>(content.size());
  for (int i = 0; i < 4; ++i) tag += static_cast<char>(length >> (8 * i) & 0xff);
  return tag + content;
}

// Builds a font tag: id 1, two zero bytes, a one-byte name length, the name, then the glyph count.
// The length counts bytes, so a trailing NUL in the name is included. Zero glyphs makes it a
// device font, one or more an embedded one.
std::string Font(unsigned code, const std::string& name, unsigned glyphs) {
  std::string font{1, 0, 0, 0, static_cast<char>(name.size())};
  font += name;
  font += std::string{static_cast<char>(glyphs), 0, 0, 0};
  return Tag(code, font);
}

std::string Movie(const std::string& tags) {
  // Brace lists and the counted string keep the zero bytes, at which a plain literal would end.
  // The last two bytes are the end tag.
  std::string body = std::string{0x08, 0, 0, 0x1e, 1, 0} + tags + std::string(2, '\0');
  // The length covers the 8-byte header too. A movie with just an empty "_sans" font has 6 + 20 +
  // 2 bytes of body, so it states 36.
  uint32_t length = static_cast<uint32_t>(body.size() + 8);
  std::string header = "FWS\x0a";
  for (int i = 0; i < 4; ++i) header += static_cast<char>(length >> (8 * i) & 0xff);
  return header + body;
}

// Only what follows the first 8 bytes is compressed. Version and length are carried over as they
// were, so the length still states the uncompressed size.
std::string Compressed(const std::string& movie) {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, -1);
  // The spare 64 bytes let one convert call finish even where zlib makes a tiny movie larger.
  std::string out(movie.size() + 64, '\0');
  gsize read = 0, written = 0;
  g_converter_convert(G_CONVERTER(compressor), movie.data() + 8, movie.size() - 8, out.data(), out.size(),
                      G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
  g_object_unref(compressor);
  return "CWS" + movie.substr(3, 5) + out.substr(0, written);
}

constexpr unsigned kFont2 = 48, kFont3 = 75, kEditText = 37;

TEST(SwfFontNamesTest, GenericDeviceFontsBecomeTheFacesThePluginDrewThemWith) {
  // The explicit size keeps the NUL in second place from cutting the text short.
  const std::string kText = Tag(kEditText, std::string("\x02\x00text", 6));
  struct Case {
    const char* what;
    std::string movie;
    std::string expected;  // empty: passes unchanged
  } cases[] = {
      {"_sans", Movie(Font(kFont2, "_sans", 0) + kText), Movie(Font(kFont2, "Arial", 0) + kText)},
      {"_serif with a NUL, compressed", Compressed(Movie(Font(kFont3, std::string("_serif\0", 7), 0) + kText)),
       Movie(Font(kFont3, "Times New Roman", 0) + kText)},
      {"all three", Movie(Font(kFont2, "_typewriter", 0) + Font(kFont2, "_sans", 0) + Font(kFont3, "_serif", 0)),
       Movie(Font(kFont2, "Courier New", 0) + Font(kFont2, "Arial", 0) + Font(kFont3, "Times New Roman", 0))},
      {"embedded glyphs", Movie(Font(kFont2, "_sans", 1) + kText), ""},
      {"a named device font", Movie(Font(kFont2, "宋体", 0) + Font(kFont2, "_Sans", 0)), ""},
      {"no font", Movie(kText), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A compressed movie is expected back uncompressed. Longer names also change the tag and file
    // lengths: "_serif" with its NUL takes 7 bytes, "Times New Roman" 15, so both grow by 8.
    std::optional<std::string> shown = engine::SwfFontNames::Rewrite(c.movie);
    if (c.expected.empty()) {
      EXPECT_FALSE(shown);
      continue;
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(c.expected, *shown);
    // The result holds no generic names any more, so a second pass must find nothing to change.
    EXPECT_FALSE(engine::SwfFontNames::Rewrite(*shown));
  }
}

TEST(SwfFontNamesTest, WhatItCannotReadPassesUnchanged) {
  const std::string kMovie = Movie(Font(kFont2, "_sans", 0));
  std::string huge = kMovie;
  // Byte 7 is the highest byte of the little-endian length, so 36 becomes 0x7F000024.
  huge[7] = 0x7f;  // claims 2 GB
  std::string lzma = kMovie;
  lzma[0] = 'Z';
  std::string broken = Compressed(kMovie);
  // Byte 12 lies within the compressed data, past the 8-byte movie header and the two-byte zlib
  // header, so the damage shows only while inflating.
  broken[12] ^= 0x55;
  // Cutting 6 bytes removes the end tag and the last 4 bytes of the font, whose tag still claims
  // 14. The last input keeps just 4 bytes of its zlib stream.
  const std::string inputs[] = {"", "FWS", "<html>", kMovie.substr(0, kMovie.size() - 6), huge, lzma, broken,
                                Compressed(kMovie).substr(0, 12)};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    EXPECT_FALSE(engine::SwfFontNames::Rewrite(input));
  }
}

}  // namespace
