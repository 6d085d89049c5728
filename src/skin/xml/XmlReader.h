#pragma once

// The layout document reader. One pass over a single UTF-16 copy of the
// text: names, values and character data are views into that copy, entity
// references are decoded in place, and element records live in one array.
//
// Grammar (a small XML dialect): names are letters and digits of any script
// plus "_" and ":"; attribute values in double quotes only; the five named
// entities and nothing else; comments and declarations run from "<!" to the
// first "->", processing instructions from "<?" to "?>"; a text that ends
// inside the content of the root or of a child of the root is accepted as
// if the missing end tags were present.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Outcome of a load. On failure |message| is one of the reader's error
// texts (at most 99 characters) and |position| the text found at the error
// position (at most 49 characters; empty when the text ended there).
struct XmlResult {
  bool ok = true;
  std::u16string message;
  std::u16string position;
  explicit operator bool() const { return ok; }
};

// Error texts.
inline constexpr std::u16string_view kXmlErrorOpening = u"Error opening file";
inline constexpr std::u16string_view kXmlErrorEmpty = u"File is empty";
inline constexpr std::u16string_view kXmlErrorTooLarge = u"File too large";
inline constexpr std::u16string_view kXmlErrorReading = u"Could not read file";
inline constexpr std::u16string_view kXmlExpectedStartTag = u"Expected start tag";
inline constexpr std::u16string_view kXmlErrorElementName = u"Error parsing element name";
inline constexpr std::u16string_view kXmlErrorAttributes = u"Error while parsing attributes";
inline constexpr std::u16string_view kXmlExpectedAttributeValue = u"Expected attribute value";
inline constexpr std::u16string_view kXmlErrorAttributeString = u"Error while parsing attribute string";
inline constexpr std::u16string_view kXmlExpectedStartTagClosing = u"Expected start-tag closing";
inline constexpr std::u16string_view kXmlExpectedEndTagStart = u"Expected end-tag start";
inline constexpr std::u16string_view kXmlUnmatchedClosingTag = u"Unmatched closing tag";

inline constexpr size_t kXmlMaxFileSize = 4194304;       // 4 MiB
inline constexpr size_t kXmlMaxAttributes = 64;          // kept per element
inline constexpr size_t kXmlMaxMessageLength = 99;
inline constexpr size_t kXmlMaxPositionLength = 49;

struct XmlAttribute {
  std::u16string_view name;
  std::u16string_view value;  // entities decoded
};

class XmlDocument;

// A light handle to one element of a document; valid while the document
// lives. A default-constructed (or past-the-end) node tests false.
class XmlNode {
 public:
  XmlNode() = default;

  explicit operator bool() const { return doc_ != nullptr; }
  bool operator==(const XmlNode&) const = default;

  std::u16string_view Name() const;
  // Character data right after the start tag (entities decoded).
  std::u16string_view Text() const;
  // In document order; at most kXmlMaxAttributes.
  std::span<const XmlAttribute> Attributes() const;
  // The first attribute named |name| (case-sensitive), or nullptr.
  const XmlAttribute* FindAttribute(std::u16string_view name) const;
  // The value of attribute |name|, or an empty view.
  std::u16string_view AttributeValue(std::u16string_view name) const;
  bool HasAttributes() const { return !Attributes().empty(); }

  XmlNode Parent() const;  // false for a top-level element
  XmlNode FirstChild() const;
  XmlNode NextSibling() const;
  bool HasChildren() const { return static_cast<bool>(FirstChild()); }

 private:
  friend class XmlDocument;
  XmlNode(const XmlDocument* doc, uint32_t index) : doc_(doc), index_(index) {}

  const XmlDocument* doc_ = nullptr;
  uint32_t index_ = 0;
};

// A parsed document. Movable: views stay valid across a move, nodes keep
// pointing at the document object they came from.
class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Reads a file (UTF-8 path): "Error opening file", "File is empty",
  // "File too large" (over 4 MiB) or "Could not read file", then LoadUtf8.
  XmlResult LoadFile(const std::string& path);
  XmlResult LoadFile(std::u16string_view path);
  // Skips a leading EF BB BF, converts the rest to UTF-16 (ill-formed
  // sequences and NUL characters become U+FFFD) and parses.
  XmlResult LoadUtf8(std::string_view text);
  // Parses UTF-16 text (NUL characters become U+FFFD).
  XmlResult LoadUtf16(std::u16string_view text);

  // The first top-level element (the root), or a false node.
  XmlNode Root() const;
  // Every top-level element in order, via Root().NextSibling().
  size_t ElementCount() const;  // elements of the whole document
  // The last result, kept for callers that report later.
  const XmlResult& Result() const { return result_; }

 private:
  friend class XmlNode;
  friend class XmlParser;

  struct Element {
    std::u16string_view name;
    std::u16string_view text;
    uint32_t parent = 0;        // 0 = the document
    uint32_t first_child = 0;   // 0 = none
    uint32_t last_child = 0;
    uint32_t next_sibling = 0;  // 0 = none
    uint32_t first_attribute = 0;
    uint32_t attribute_count = 0;
  };

  // Releases the storage into a per-thread spare set that the next load on
  // this thread reuses, which spares large documents fresh pages each time.
  void Reset();
  void AllocateText(size_t units);
  struct SpareStorage;
  // Null once the calling thread's spare set is destroyed (documents held
  // by static objects die after it at exit).
  static SpareStorage* Spare();
  XmlResult Parse(size_t length);

  std::unique_ptr<char16_t[]> text_;
  size_t text_capacity_ = 0;
  std::vector<Element> elements_;  // [0] stands for the document
  std::vector<XmlAttribute> attributes_;
  XmlResult result_;
};

}  // namespace ui
