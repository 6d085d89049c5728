// Generic device fonts named by a movie's scripts and texts: replaced where
// they stand as names, in every place code keeps strings, and nowhere else.
#include <gtest/gtest.h>

#include <string>

#include "engine/flash/ScriptFontNames.h"
#include "engine/flash/SwfFontNames.h"

namespace {

using engine::ScriptFontNames;

constexpr unsigned kDoAction = 12, kDefineButton2 = 34, kDefineEditText = 37, kDefineSprite = 39,
                   kDoInitAction = 59, kDoAbc = 82, kShowFrame = 1;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

std::string U16(size_t value) { return Bytes({int(value & 0xff), int(value >> 8 & 0xff)}); }

std::string Z(const std::string& text) { return text + '\0'; }

// An AVM1 action with a payload.
std::string Action(int code, const std::string& payload) { return Bytes({code}) + U16(payload.size()) + payload; }

std::string Pool(std::initializer_list<std::string> names) {
  std::string payload = U16(names.size());
  for (const std::string& name : names) payload += Z(name);
  return Action(0x88, payload);
}

// Pushes an integer, a string and a double, so strings sit between others.
std::string Push(const std::string& text) {
  return Action(0x96, Bytes({7, 1, 0, 0, 0, 0}) + Z(text) + Bytes({6, 0, 0, 0, 0, 0, 0, 0, 0}));
}

std::string AbcString(const std::string& text) { return Bytes({int(text.size())}) + text; }

// An ABC file with one integer, one double and the strings |strings|.
std::string Abc(std::initializer_list<std::string> strings) {
  std::string abc = Bytes({16, 0, 46, 0, 2, 0x96, 0x01, 1, 2}) + std::string(8, '\x01');
  abc += Bytes({int(strings.size() + 1)});
  for (const std::string& text : strings) abc += AbcString(text);
  return abc + Bytes({0, 0, 0});  // no namespaces, sets or multinames
}

// DefineEditText, HTML or not: no font, a 1-bit rectangle, text.
std::string EditText(const std::string& text, bool html) {
  return U16(3) + Bytes({0x08, 0x00, 0x80, html ? 0x02 : 0x00}) + Z("chat") + Z(text);
}

std::string Tag(unsigned code, const std::string& body) {
  return U16(code << 6 | 0x3f) + U16(body.size()) + U16(0) + body;
}

TEST(ScriptFontNamesTest, GenericNamesInCodeAndHtmlBecomeFacesOfTheirLength) {
  struct Case {
    const char* what;
    unsigned code;
    std::string body, expected;  // expected empty: unchanged
  } cases[] = {
      {"constant pool", kDoAction, Pool({"font", "_sans", "_serif"}) + Bytes({0}),
       Pool({"font", "Arial", "SimSun"}) + Bytes({0})},
      {"pushed string", kDoAction, Bytes({0x07}) + Push("_typewriter") + Bytes({0}),
       Bytes({0x07}) + Push("Courier New") + Bytes({0})},
      {"HTML text", kDoAction, Push("<font face=\"_sans\">中文</font>"), Push("<font face=\"Arial\">中文</font>")},
      {"a list of faces", kDoAction, Push("_serif,_sans"), Push("SimSun,Arial")},
      {"init action", kDoInitAction, U16(5) + Pool({"_sans"}), U16(5) + Pool({"Arial"})},
      {"button", kDefineButton2,
       U16(1) + Bytes({0}) + U16(3) + Bytes({0}) + U16(0) + U16(8) + Push("_serif") + Bytes({0}),
       U16(1) + Bytes({0}) + U16(3) + Bytes({0}) + U16(0) + U16(8) + Push("SimSun") + Bytes({0})},
      {"ABC strings", kDoAbc, Bytes({1, 0, 0, 0}) + Z("_sans") + Abc({"font", "_typewriter"}),
       Bytes({1, 0, 0, 0}) + Z("_sans") + Abc({"font", "Courier New"})},
      {"HTML field", kDefineEditText, EditText("<font face='_sans'>字</font>", true),
       EditText("<font face='Arial'>字</font>", true)},
      {"names that only contain them", kDoAction, Pool({"my_sans", "_sansFont", "_Sans", "__serif"}), ""},
      {"a plain field's text", kDefineEditText, EditText("_sans", false), ""},
      {"another tag", kShowFrame, Z("_sans"), ""},
      {"a string running past its push", kDoAction, Action(0x96, Bytes({0}) + "_sans"), ""},
      {"a pool claiming more strings", kDoAction, Action(0x88, U16(9) + Z("_sans")), "?"},
      {"ABC cut short", kDoAbc, Bytes({1, 0, 0, 0, 0}) + Bytes({16, 0, 46, 0, 1, 1, 1, 2, 9}) + "_sans", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body = c.body;
    bool changed = ScriptFontNames::RenameInTag(c.code, body);
    if (c.expected == "?") continue;  // damaged: whatever it renamed, it read nothing outside
    EXPECT_EQ(changed, !c.expected.empty());
    EXPECT_EQ(c.expected.empty() ? c.body : c.expected, body);
  }
}

// Through the movie: a sprite's own scripts are reached, and what comes out
// needs no second pass.
TEST(ScriptFontNamesTest, MoviesGetTheirSpritesScriptsRenamed) {
  std::string sprite = Tag(kDefineSprite, U16(7) + U16(1) + Tag(kDoAction, Push("_sans") + Bytes({0})) + U16(0));
  std::string body = Bytes({0x08, 0, 0, 0x1e, 1, 0}) + sprite + U16(0);
  std::string movie = "FWS\x0a" + U16(body.size() + 8) + U16(0) + body;
  std::optional<std::string> shown = engine::SwfFontNames::Rewrite(movie);
  ASSERT_TRUE(shown);
  std::string expected = movie;
  expected.replace(expected.find("_sans"), 5, "Arial");
  EXPECT_EQ(expected, *shown);
  EXPECT_FALSE(engine::SwfFontNames::Rewrite(*shown));
}

}  // namespace
