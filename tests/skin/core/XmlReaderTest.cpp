/*
 * Exercises an XML reader that loads UTF-8, UTF-16 or a file into an XmlDocument and hands out
 * nodes that look into the document's storage. A load either succeeds, and Root() starts a tree
 * walked by child, sibling and parent, or fails with a message and the text at the point where
 * reading stopped. The dialect departs from standard XML on purpose in the cases below: several
 * top-level elements, some missing end tags, and few entities. The remaining tests cover size
 * limits, memory ownership across moves and threads, and file loading.
 */
#include "skin/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace ui {
namespace {

XmlResult Load(XmlDocument& doc, std::string_view utf8) {
  return doc.LoadUtf8(utf8);
}

struct ErrorCase {
  const char* text;
  std::u16string_view message;
  const char16_t* position;
};

TEST(XmlReaderTest, EachSyntaxErrorRecordsMessageAndPosition) {
  // The position is the unread remainder of the input, empty when the input ran out. In the
  // comment case the comment already ends at the first "->", so reading resumes at " b -->", skips
  // the space and finds "b" where a tag should start. The cases with three open elements fail,
  // while fewer are tolerated, as a later test shows.
  const ErrorCase kCases[] = {
      {"abc<Window/>", kXmlExpectedStartTag, u"abc<Window/>"},
      {"<Window><Label/>x</Window>", kXmlExpectedStartTag, u"x</Window>"},
      {"<Window><!-- a -> b --><Label/></Window>", kXmlExpectedStartTag, u"b --><Label/></Window>"},
      {"<Window><Lab", kXmlErrorElementName, u""},
      {"<Window a-b=\"1\"/>", kXmlErrorAttributes, u"-b=\"1\"/>"},
      {"<Window a b=\"1\"/>", kXmlErrorAttributes, u"b=\"1\"/>"},
      {"<Window size='1'/>", kXmlExpectedAttributeValue, u"'1'/>"},
      {"<Window size=", kXmlExpectedAttributeValue, u""},
      {"<Window size=\"1/>", kXmlErrorAttributeString, u""},
      {"<Window size=\"1\"?>", kXmlExpectedStartTagClosing, u"?>"},
      {"<Window / >", kXmlExpectedStartTagClosing, u"/ >"},
      {"<Window><VBox><Label>", kXmlExpectedEndTagStart, u""},
      {"<Window><VBox><HBox><Label/>\n", kXmlExpectedEndTagStart, u""},
      {"<Window><VBox></HBox></Window>", kXmlUnmatchedClosingTag, u"HBox></Window>"},
      {"<Window></Window", kXmlUnmatchedClosingTag, u""},
      {"<Window></Window x>", kXmlUnmatchedClosingTag, u"x>"},
      {"</Window>", kXmlUnmatchedClosingTag, u"Window>"},
  };
  for (const ErrorCase& c : kCases) {
    XmlDocument doc;
    XmlResult result = Load(doc, c.text);
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
    EXPECT_EQ(result.position, c.position) << c.text;
    // After an error no partial tree is left to walk.
    EXPECT_FALSE(doc.Root()) << c.text;
  }
}

TEST(XmlReaderTest, PositionTextKeepsFortyNineCharacters) {
  std::string text = "<Window><VBox></HBox>" + std::string(200, 'z');
  XmlDocument doc;
  XmlResult result = Load(doc, text);
  EXPECT_EQ(result.message, kXmlUnmatchedClosingTag);
  // "HBox>" has 5 characters and 44 of the 200 "z" follow, which makes 49, the limit checked on
  // the next line.
  EXPECT_EQ(result.position, u"HBox>" + std::u16string(44, u'z'));
  EXPECT_EQ(result.position.size(), kXmlMaxPositionLength);
}

TEST(XmlReaderTest, ReadsTreeAttributesAndText) {
  XmlDocument doc;
  // One input combines a byte-order mark, a declaration, comments outside and inside elements, a
  // tab between attributes and spaces around "=", so none of these may disturb the tree.
  ASSERT_TRUE(Load(doc,
                   "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<!-- layout -->\n"
                   "<Window size=\"400,300\"\tcaption = \"0,0,0,36\">\n"
                   "  <VBox name=\"root\">hello<!-- inner --><Label text=\"a\"/><Button/>\n"
                   "  </VBox>\n"
                   "  <Control/>\n"
                   "</Window>\n"
                   "<Extra/>\n"));
  XmlNode root = doc.Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.Name(), u"Window");
  ASSERT_EQ(root.Attributes().size(), 2u);
  EXPECT_EQ(root.Attributes()[0].name, u"size");
  EXPECT_EQ(root.AttributeValue(u"caption"), u"0,0,0,36");
  EXPECT_EQ(root.FindAttribute(u"Size"), nullptr);  // case-sensitive
  XmlNode vbox = root.FirstChild();
  EXPECT_EQ(vbox.Name(), u"VBox");
  EXPECT_EQ(vbox.Text(), u"hello");
  EXPECT_EQ(vbox.Parent(), root);
  XmlNode label = vbox.FirstChild();
  EXPECT_EQ(label.AttributeValue(u"text"), u"a");
  EXPECT_EQ(label.NextSibling().Name(), u"Button");
  EXPECT_FALSE(label.NextSibling().NextSibling());
  EXPECT_EQ(vbox.NextSibling().Name(), u"Control");
  EXPECT_FALSE(vbox.NextSibling().HasChildren());
  // A second top-level element is accepted and becomes the sibling of the root, so a walk from
  // Root() can leave the first tree.
  EXPECT_EQ(root.NextSibling().Name(), u"Extra");
  EXPECT_FALSE(root.Parent());
  // Window, VBox, Label, Button, Control and Extra make 6; text, comments and the declaration are
  // not counted.
  EXPECT_EQ(doc.ElementCount(), 6u);
}

TEST(XmlReaderTest, EmptyElementWithOrWithoutSpaceBeforeSlash) {
  for (const char* text : {"<Window><Label/></Window>", "<Window><Label /></Window>"}) {
    XmlDocument doc;
    ASSERT_TRUE(Load(doc, text)) << text;
    EXPECT_EQ(doc.Root().FirstChild().Name(), u"Label");
    EXPECT_FALSE(doc.Root().FirstChild().HasChildren());
  }
}

TEST(XmlReaderTest, MissingEndTagsAcceptedAtTopTwoLevels) {
  // At the end of the input at most two elements are still open in each text, whether it stops
  // after a child, after text or after blank lines.
  for (const char* text : {"<Window><Label/>", "<Window><VBox><Label/>", "<Window><VBox>text", "<Window>\n\n"}) {
    XmlDocument doc;
    EXPECT_TRUE(Load(doc, text)) << text;
    EXPECT_TRUE(doc.Root()) << text;
  }
}

TEST(XmlReaderTest, OnlyFiveEntitiesAreDecodedOnce) {
  XmlDocument doc;
  // Decoding makes one pass: "&amp;lt;" becomes "&lt;" and is not decoded again to "<". Numeric
  // references, unknown names and an "&amp" without its semicolon stay as written.
  ASSERT_TRUE(Load(doc, "<a v=\"&amp;lt; &#160; &nbsp; &quot;x&apos; &lt;&gt; &amp\">&lt;b&gt; &amp;amp;</a>"));
  EXPECT_EQ(doc.Root().AttributeValue(u"v"), u"&lt; &#160; &nbsp; \"x' <> &amp");
  EXPECT_EQ(doc.Root().Text(), u"<b> &amp;");
}

TEST(XmlReaderTest, ValuesKeepWhitespaceAndRawMarkup) {
  XmlDocument doc;
  ASSERT_TRUE(Load(doc, "<a v=\" x\ty\r\nz <b> \"/>"));
  // Tabs and line ends are kept as they are, where a standard XML parser would normalize them to
  // spaces, and "<" needs no escape inside a value.
  EXPECT_EQ(doc.Root().AttributeValue(u"v"), u" x\ty\r\nz <b> ");
}

TEST(XmlReaderTest, NamesTakeLettersOfAnyScript) {
  XmlDocument doc;
  ASSERT_TRUE(Load(doc, "<窗口 名字=\"登录\" ns:a_1=\"x\"><Ünïcode/></窗口>"));
  EXPECT_EQ(doc.Root().Name(), u"窗口");
  EXPECT_EQ(doc.Root().AttributeValue(u"名字"), u"登录");
  // The colon is an ordinary name character, so the prefix stays in the name and no namespace is
  // resolved.
  EXPECT_EQ(doc.Root().AttributeValue(u"ns:a_1"), u"x");
  EXPECT_EQ(doc.Root().FirstChild().Name(), u"Ünïcode");
  XmlDocument dotted;
  // A dot, although legal in standard XML names, ends the name here and leaves ".c" as a syntax
  // error.
  EXPECT_EQ(Load(dotted, "<a b.c=\"1\"/>").message, kXmlErrorAttributes);
}

TEST(XmlReaderTest, KeepsFirstSixtyFourAttributes) {
  std::string text = "<a";
  for (int i = 0; i < 70; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += "/>";
  XmlDocument doc;
  ASSERT_TRUE(Load(doc, text));
  // The surplus is dropped without failing the load: of a0 to a69, the first 64 end at a63.
  auto attributes = doc.Root().Attributes();
  ASSERT_EQ(attributes.size(), kXmlMaxAttributes);
  EXPECT_EQ(attributes.back().name, u"a63");
  EXPECT_EQ(doc.Root().FindAttribute(u"a64"), nullptr);
}

TEST(XmlReaderTest, IllFormedUtf8AndNulBecomeReplacementCharacters) {
  XmlDocument doc;
  constexpr char kText[] = "<a v=\"x\xFFy\0z\"/>";
  // The length is passed explicitly because the text contains a NUL, at which a plain C string
  // would end. The - 1 leaves out the terminator.
  ASSERT_TRUE(Load(doc, std::string_view(kText, sizeof kText - 1)));
  EXPECT_EQ(doc.Root().AttributeValue(u"v"), u"x\uFFFDy\uFFFDz");
  XmlDocument wide;
  ASSERT_TRUE(wide.LoadUtf16(u"<a v=\"\U0001F600\"/>"));
  EXPECT_EQ(wide.Root().AttributeValue(u"v"), u"\U0001F600");
}

TEST(XmlReaderTest, ViewsSurviveMovingTheDocument) {
  XmlDocument doc;
  ASSERT_TRUE(Load(doc, "<a v=\"x\"/>"));
  std::u16string_view value = doc.Root().AttributeValue(u"v");
  XmlDocument moved = std::move(doc);
  EXPECT_EQ(value, u"x");
  // Equal data pointers show that the move handed over the text storage itself. Copying it instead
  // would leave views taken earlier dangling.
  EXPECT_EQ(moved.Root().AttributeValue(u"v").data(), value.data());
}

// A document that outlives its thread's spare storage (as documents held by
// static objects do at exit) must free its own memory; leak checking in the
// sanitizer build catches a document handed to a destroyed spare set.
TEST(XmlReaderTest, DocumentDestroyedAfterThreadStorageFreesItself) {
  // A thread of its own makes its thread_local objects end at join(), so the destruction order is
  // exercised while the test is still running.
  std::thread([] {
    thread_local XmlDocument late;  // constructed before the spare set, so destroyed after it
    ASSERT_TRUE(late.LoadUtf8("<a><b/></a>"));
    // A plain local, destroyed when the lambda returns and thus before the thread's own storage;
    // "late" goes afterwards.
    XmlDocument early;
    ASSERT_TRUE(early.LoadUtf8("<c/>"));
  }).join();
}

// Gives each test a fresh directory and removes it with the files written through Write().
class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/xmlreadertestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Files go first, because rmdir fails on a directory that is not empty.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    files_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(XmlFileTest, FileErrors) {
  XmlDocument doc;
  EXPECT_EQ(doc.LoadFile(dir_ + "/missing.xml").message, kXmlErrorOpening);
  EXPECT_EQ(doc.LoadFile(dir_).message, kXmlErrorOpening);  // a folder is no file
  EXPECT_EQ(doc.LoadFile(Write("empty.xml", "")).message, kXmlErrorEmpty);
  // The opening tag adds 3 bytes to a full limit's worth of spaces, so the file is 3 bytes too
  // large.
  std::string big = "<a>" + std::string(kXmlMaxFileSize, ' ');
  EXPECT_EQ(doc.LoadFile(Write("big.xml", big)).message, kXmlErrorTooLarge);
  // The document keeps the outcome of its latest load, replacing those of the earlier failed ones.
  EXPECT_EQ(doc.Result().message, kXmlErrorTooLarge);
}

TEST_F(XmlFileTest, LoadsFileOfExactlyTheLimit) {
  std::string text = "<Window/>";
  // Pads with newlines to the exact limit, which shows that the limit itself is allowed and that
  // blank text after the root is harmless.
  text += std::string(kXmlMaxFileSize - text.size(), '\n');
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(Write("limit.xml", text)));
  EXPECT_EQ(doc.Root().Name(), u"Window");
}

}  // namespace
}  // namespace ui
