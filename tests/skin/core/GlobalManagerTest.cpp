/*
 * Exercises the static tables of GlobalManager (strings, fonts, colours, classes and paths) and
 * the image cache, through its public calls. The tables are shared by the whole process, so the
 * fixture starts them before each test and shuts them down after it, and several tests call
 * Startup or Shutdown again to see what is replaced or reset. The image tests build on the same
 * fixture and add a temporary folder that they fill with small pictures.
 */
#include "skin/resources/GlobalManager.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "skin/resources/ImageCache.h"

namespace ui {
namespace {

// Ends with a slash, so file names can be appended directly.
const std::u16string kFixtures = platform::FromUtf8(KESTRUNE_SOURCE_DIR "/tests/skin/core/fixtures/");

// Shutdown between tests keeps counts and defaults from leaking into the next one. Some tests have
// already called it themselves, so a second call has to be harmless.
class GlobalManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { GlobalManager::Startup(u"", u"", u""); }
  void TearDown() override { GlobalManager::Shutdown(); }
};

struct TextCase {
  const char16_t* id;
  const char16_t* expected;
};

TEST_F(GlobalManagerTest, StringFileLinesFollowTheSplittingRules) {
  ASSERT_TRUE(GlobalManager::LoadStringTable(kFixtures + u"gdstrings.ini"));
  // An empty expectation means that nothing was found. The TWOLINES value holds a real line feed
  // and carriage return but a literal backslash and t, so \t is not among the escapes that are
  // decoded.
  const TextCase kCases[] = {
      {u"SPACED", u"spaced text"},
      {u"A", u""},                // A=B=C has three pieces
      {u"DOUBLE", u"two"},        // a run of "=" is one separator
      {u"EMPTY", u""},
      {u"", u""},
      {u";COMMENT", u""},
      {u"ID;X", u""},
      {u"TWOLINES", u"one\ntwo\rthree\\tfour"},
      {u"SAME", u"second"},
      {u"CHINESE", u"后退"},
      {u"BOMID", u""},            // the mark belongs to the first id
      {u"\uFEFFBOMID", u"first"},
      {u"UNKNOWN", u""},
  };
  for (const TextCase& c : kCases) EXPECT_EQ(GlobalManager::GetText(c.id), c.expected) << platform::ToUtf8(c.id);
  // GetText gives the same empty text for a missing id and an empty value, so the count settles
  // it: six ids above have text, hence the rejected lines and EMPTY left no entry, and SAME is
  // held once.
  EXPECT_EQ(GlobalManager::GetTextCount(), 6u);
}

TEST_F(GlobalManagerTest, LongLinesArriveInPiecesOf4095Bytes) {
  // "A=" and 4093 letters make 4095 bytes, so the next piece starts at "K=v" although no line
  // break comes before it. The L line is cut after 4093 letters too; its other 907 form a piece
  // without "=" and are dropped.
  std::string first = "A=" + std::string(4093, 'x');  // exactly one piece
  GlobalManager::LoadStringTableFromText(first + "K=v\nL=" + std::string(5000, 'y') + "\n");
  EXPECT_EQ(GlobalManager::GetText(u"A"), std::u16string(4093, u'x'));
  EXPECT_EQ(GlobalManager::GetText(u"K"), u"v");
  EXPECT_EQ(GlobalManager::GetText(u"L"), std::u16string(4093, u'y'));
}

TEST_F(GlobalManagerTest, StartupSetsThemeFolderAndReadsLanguageFile) {
  // Without the final slash, rfind finds the one before "fixtures". The parent can then serve as
  // the root and the fixtures folder as the language folder, whose string file Startup reads.
  std::u16string root = kFixtures.substr(0, kFixtures.size() - 1);  // ".../tests/skin/core/fixtures"
  size_t cut = root.rfind(u'/');
  GlobalManager::Startup(root.substr(0, cut + 1), u"themes/default", u"fixtures");
  EXPECT_EQ(GlobalManager::GetThemePath(), root.substr(0, cut + 1) + u"themes/default/");
  EXPECT_EQ(GlobalManager::GetText(u"CHINESE"), u"后退");
  // A theme path that already ends in a backslash gets no slash added and is not normalised. The
  // strings of the previous Startup are gone, even though this one finds no file.
  GlobalManager::Startup(u"/nowhere/", u"themes\\default\\", u"lang");
  EXPECT_EQ(GlobalManager::GetThemePath(), u"/nowhere/themes\\default\\");
  EXPECT_EQ(GlobalManager::GetTextCount(), 0u);
}

TEST_F(GlobalManagerTest, FontTableKeepsFirstFontAndTracksDefault) {
  EXPECT_TRUE(GlobalManager::AddFont(u"title", u"Noto Sans", 18, true, false, false, false));
  // A repeated id is reported as success but changes nothing: the face checked below is still the
  // first one, and the count of 2 is this font and the unnamed one.
  EXPECT_TRUE(GlobalManager::AddFont(u"title", u"DejaVu Serif", 30, false, false, false, true));
  EXPECT_TRUE(GlobalManager::AddFont(u"", u"system", 12, false, true, true, false));
  EXPECT_FALSE(GlobalManager::AddFont(u"nameless", u"", 12, false, false, false, false));
  EXPECT_EQ(GlobalManager::GetFontCount(), 2u);
  EXPECT_EQ(GlobalManager::GetDefaultFontId(), u"title");
  // An empty id asks for the default font, here "title".
  const Font* title = GlobalManager::GetFont(u"");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Face(), u"Noto Sans");
  // An absolute size is in device units rather than points, so 18 does not vary with the font
  // resolution.
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(title->Description()));
  EXPECT_EQ(pango_font_description_get_size(title->Description()), 18 * PANGO_SCALE);
  EXPECT_EQ(pango_font_description_get_weight(title->Description()), PANGO_WEIGHT_BOLD);
  // The unnamed font was added when one font was held, so its id is "1". Its face "system" was
  // replaced by the real family name.
  const Font* numbered = GlobalManager::FindFont(u"1");
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->Face(), GlobalManager::GetSystemFontFamily());
  EXPECT_NE(numbered->Face(), u"system");
  EXPECT_TRUE(numbered->Underline());
  EXPECT_EQ(pango_font_description_get_style(numbered->Description()), PANGO_STYLE_ITALIC);
  // FindFont reports a missing id as null, while GetFont always has a font to return here, so only
  // callers of FindFont can tell the difference.
  EXPECT_EQ(GlobalManager::FindFont(u"missing"), nullptr);
  EXPECT_NE(GlobalManager::GetFont(u"missing"), nullptr);  // the fallback
  GlobalManager::Shutdown();
  EXPECT_EQ(GlobalManager::GetFontCount(), 0u);
  EXPECT_TRUE(GlobalManager::GetDefaultFontId().empty());
}

TEST_F(GlobalManagerTest, EmptyFontIdIsTheCountOfFonts) {
  GlobalManager::AddFont(u"a", u"Sans", 12, false, false, false, false);
  GlobalManager::AddFont(u"b", u"Sans", 12, false, false, false, false);
  GlobalManager::AddFont(u"", u"Sans", 14, false, false, false, false);
  // Two fonts were held, so the third became "2"; its size of 14 sets it apart from the others.
  ASSERT_NE(GlobalManager::FindFont(u"2"), nullptr);
  EXPECT_EQ(GlobalManager::FindFont(u"2")->Size(), 14);
}

TEST_F(GlobalManagerTest, ColoursClassesAndDefaultNames) {
  GlobalManager::AddTextColor(u"gold", u"#ffD4AF37");
  GlobalManager::AddTextColor(u"nothing", u"");
  EXPECT_EQ(GlobalManager::GetColor(u"gold"), 0xFFD4AF37u);
  EXPECT_EQ(GlobalManager::GetColor(u"nothing"), 0u);
  GlobalManager::AddColor(u"nothing", 0xFF000001);  // an unknown name was added with 0; it can still be set
  EXPECT_EQ(GlobalManager::GetColor(u"nothing"), 0xFF000001u);
  // ResolveColor takes either a registered name or a literal starting with "#", alpha first. A
  // name it does not know gives 0, fully transparent.
  EXPECT_EQ(GlobalManager::ResolveColor(u"gold"), 0xFFD4AF37u);
  EXPECT_EQ(GlobalManager::ResolveColor(u"#80FF0000"), 0x80FF0000u);
  EXPECT_EQ(GlobalManager::ResolveColor(u"undefined"), 0u);

  GlobalManager::AddClass(u"btn", u"width=\"80\"");
  // A class added again replaces the earlier one, unlike a font, and its name is case-sensitive.
  GlobalManager::AddClass(u"btn", u"width=\"90\"");
  EXPECT_EQ(GlobalManager::GetClass(u"btn"), u"width=\"90\"");
  EXPECT_EQ(GlobalManager::GetClass(u"Btn"), u"");

  EXPECT_EQ(GlobalManager::GetDefaultTextColor(), u"textdefaultcolor");
  EXPECT_EQ(GlobalManager::GetDefaultDisabledTextColor(), u"textdefaultdisablecolor");
  GlobalManager::SetDefaultTextColor(u"gold");
  GlobalManager::SetDefaultDisabledTextColor(u"grey");
  EXPECT_EQ(GlobalManager::GetDefaultTextColor(), u"gold");
  // Shutdown puts the built-in names back rather than leaving the defaults empty.
  GlobalManager::Shutdown();
  EXPECT_EQ(GlobalManager::GetDefaultTextColor(), u"textdefaultcolor");
  EXPECT_EQ(GlobalManager::GetDefaultDisabledTextColor(), u"textdefaultdisablecolor");
  EXPECT_EQ(GlobalManager::GetClass(u"btn"), u"");
}

struct PathCase {
  const char16_t* path;
  const char16_t* expected;
};

TEST_F(GlobalManagerTest, PathsAreNormalisedAndResolvedFromTheTheme) {
  const PathCase kCases[] = {
      {u"cef//a.png", u"cef/a.png"},
      {u"cef\\a.png", u"cef/a.png"},
      {u"cef\\\\a.png", u"cef/a.png"},
      {u"cef/\\a.png", u"cef/a.png"},
      {u"a///b", u"a//b"},  // pairs from the left
      {u"../public/x.png", u"../public/x.png"},
  };
  // Each pair of separators, of either kind, becomes one slash in a single pass. In "a///b" the
  // first two merge and the third is left, which gives "a//b".
  for (const PathCase& c : kCases) EXPECT_EQ(GlobalManager::NormalizePath(c.path), c.expected);
  GlobalManager::SetThemePath(u"/res/themes/default");
  // The theme path gets its missing slash, then the folder and the file follow. The ".." stays in
  // the result, since paths are joined but not collapsed.
  EXPECT_EQ(GlobalManager::ResolvePath(u"cef\\", u"../public/bk/bk_shadow.png"),
            u"/res/themes/default/cef/../public/bk/bk_shadow.png");
  // An absolute path ignores both the theme and the folder but is still normalised.
  EXPECT_EQ(GlobalManager::ResolvePath(u"cef/", u"/abs//x.png"), u"/abs/x.png");
}

// Gives each test a temporary folder of its own. SavePng notes every file it writes in files_,
// because rmdir in TearDown only removes an empty folder; a file written by other means must be
// added there by hand.
class ImageCacheTest : public GlobalManagerTest {
 protected:
  void SetUp() override {
    GlobalManagerTest::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/imagecachetestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
    GlobalManagerTest::TearDown();
  }
  std::u16string SavePng(const std::string& name, bool alpha) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 3, 2);
    // The fill value is red, green, blue, alpha from the top byte down; without an alpha channel
    // the last byte is ignored.
    gdk_pixbuf_fill(pixbuf, 0x80402010);
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
    files_.push_back(path);
    return platform::FromUtf8(path);
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(ImageCacheTest, SharedWhileUsedAndFreedWithLastUser) {
  std::u16string path = SavePng("a.png", true);
  size_t cut = path.rfind(u'/');
  std::u16string doubled = path.substr(0, cut) + u"//" + path.substr(cut + 1);  // ".../dir//a.png"
  auto first = GlobalManager::GetImage(path);
  // The doubled slash is normalised away before the lookup, so both paths share one entry.
  auto second = GlobalManager::GetImage(doubled);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GlobalManager::GetImageCacheSize(), 1u);
  EXPECT_EQ(first->Width(), 3);
  EXPECT_EQ(first->Height(), 2);
  EXPECT_TRUE(first->HasAlpha());
  EXPECT_EQ(first->FrameCount(), 1u);
  // Premultiplied: alpha 0x10 scales the red 0x80 to 0x08.
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(first->Surface()));
  // Green and blue scale the same way, 0x40 to 0x04 and 0x20 to 0x02, and alpha moves to the top
  // byte.
  EXPECT_EQ(pixels[0], 0x10080402u);
  // The cache does not keep the image alive by itself: the entry stays while second holds it and
  // goes with that last reference.
  first.reset();
  EXPECT_EQ(GlobalManager::GetImageCacheSize(), 1u);
  second.reset();
  EXPECT_EQ(GlobalManager::GetImageCacheSize(), 0u);
}

TEST_F(ImageCacheTest, UndecodableFilesGiveNothing) {
  EXPECT_EQ(GlobalManager::GetImage(platform::FromUtf8(dir_) + u"/missing.png"), nullptr);
  // This file exists but is no image; like the missing one it gives null, and neither failure
  // leaves an entry.
  EXPECT_EQ(GlobalManager::GetImage(kFixtures + u"gdstrings.ini"), nullptr);
  EXPECT_EQ(GlobalManager::GetImageCacheSize(), 0u);
  auto opaque = GlobalManager::GetImage(SavePng("b.png", false));
  ASSERT_NE(opaque, nullptr);
  EXPECT_FALSE(opaque->HasAlpha());
}

TEST_F(ImageCacheTest, AnimationKeepsEveryFrameWithItsDelay) {
  auto image = GlobalManager::GetImage(kFixtures + u"three_frames.gif");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->FrameCount(), 3u);
  EXPECT_EQ(image->Delay(0), 100);
  EXPECT_EQ(image->Delay(1), 200);
  EXPECT_EQ(image->Delay(2), 300);
  // The first pixel is enough, as each frame has its own colour. With three different delays as
  // well, a dropped or swapped frame would show.
  auto pixel = [&](size_t frame) { return *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image->Surface(frame))); };
  EXPECT_EQ(pixel(0), 0xFFFF0000u);
  EXPECT_EQ(pixel(1), 0xFF00FF00u);
  EXPECT_EQ(pixel(2), 0xFF0000FFu);
}

// On a scaled desktop the "@Nx" file beside the plain one is decoded, with
// the plain file's size; a missing or broken one leaves the plain file.
TEST_F(ImageCacheTest, ScaledVersionBesideTheFileAtItsScale) {
  EXPECT_EQ(Image::ScaledPath("/a/b.png", 2), "/a/b@2x.png");
  // The dot belongs to the folder, not to an extension, so the suffix goes at the very end.
  EXPECT_EQ(Image::ScaledPath("/a.d/b", 3), "/a.d/b@3x");
  const std::string plain = platform::ToUtf8(SavePng("s.png", true));
  // Called mainly to have the file listed for removal; the 6 x 4 picture below then overwrites it.
  SavePng("s@2x.png", true);
  {
    // gdk_pixbuf_new(3 x 2) above; the larger file is 6 x 4.
    GdkPixbuf* large = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 6, 4);
    gdk_pixbuf_fill(large, 0x00FF00FF);
    ASSERT_TRUE(gdk_pixbuf_save(large, (dir_ + "/s@2x.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(large);
  }
  const std::string broken = dir_ + "/t@2x.png";
  FILE* f = std::fopen(broken.c_str(), "w");
  std::fputs("not an image", f);
  std::fclose(f);
  files_.push_back(broken);
  const std::string only_plain = platform::ToUtf8(SavePng("t.png", true));
  struct Case {
    std::string path;
    int scale;
    // At scale 3 there is no "@3x" file, so the search falls back to "@2x". For t.png the "@2x"
    // file exists but cannot be decoded, which leads to the plain one at scale 1.
    int expected_scale;
  } cases[] = {{plain, 1, 1}, {plain, 2, 2}, {plain, 3, 2}, {only_plain, 2, 1}};
  ImageCache cache;
  for (const Case& c : cases) {
    auto image = cache.Get(platform::FromUtf8(c.path), c.scale);
    ASSERT_NE(image, nullptr) << c.path;
    EXPECT_EQ(image->Scale(), c.expected_scale) << c.path << " at " << c.scale;
    // Width and Height stay those of the plain file at any scale; only the surface is larger, 6
    // pixels wide for a width of 3 at scale 2.
    EXPECT_EQ(image->Width(), 3) << c.path;
    EXPECT_EQ(image->Height(), 2) << c.path;
    EXPECT_EQ(cairo_image_surface_get_width(image->Surface()), 3 * c.expected_scale) << c.path;
  }
}

TEST_F(ImageCacheTest, ImageOutlivingShutdownIsSafe) {
  auto image = GlobalManager::GetImage(SavePng("c.png", true));
  GlobalManager::Shutdown();
  // The last reference is dropped after the manager has shut down, so releasing an image must not
  // rely on the cache still knowing it.
  image.reset();
  EXPECT_EQ(GlobalManager::GetImageCacheSize(), 0u);
}

}  // namespace
}  // namespace ui
