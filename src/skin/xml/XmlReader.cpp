#include "skin/xml/XmlReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <utility>

#include "platform/Text.h"

namespace ui {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// ASCII name characters: letters, digits, "_" and ":".
struct NameTable {
  bool ascii[128] = {};
  constexpr NameTable() {
    for (int c = '0'; c <= '9'; ++c) ascii[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) ascii[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) ascii[c] = true;
    ascii[static_cast<int>('_')] = true;
    ascii[static_cast<int>(':')] = true;
  }
};
constexpr NameTable kNames;

// Beyond ASCII a name takes letters and digits of any script. Surrogates
// count as letters: most characters outside the basic plane are ideographs.
bool IsWideNameChar(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return true;
  return g_unichar_isalnum(c);
}

inline bool IsNameChar(char16_t c) {
  return c < 128 ? kNames.ascii[c] : IsWideNameChar(c);
}

inline bool IsSpace(char16_t c) {
  return c <= 32;
}

// Decodes one UTF-8 sequence at |s| (with |n| bytes left) into |*out|;
// returns the bytes used. Ill-formed input gives U+FFFD for one byte.
size_t DecodeSequence(const unsigned char* s, size_t n, char32_t* out) {
  unsigned char b = s[0];
  int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (extra < 0 || static_cast<size_t>(extra) >= n) {
    *out = kReplacement;
    return 1;
  }
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((s[k] & 0xC0) != 0x80) {
      *out = kReplacement;
      return 1;
    }
    c = (c << 6) | (s[k] & 0x3F);
  }
  bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    *out = kReplacement;
    return 1;
  }
  *out = c;
  return extra + 1;
}

// Widens ASCII bytes at |s| into |w| while they are neither NUL nor above
// 0x7F; returns how many were done. Sixteen bytes at a time with SSE2.
size_t WidenAsciiRun(const unsigned char* s, size_t n, char16_t* w) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    int stop = _mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
    if (stop) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i + 8), _mm_unpackhi_epi8(bytes, zero));
    i += 16;
  }
#endif
  while (i < n && s[i] != 0 && s[i] < 0x80) {
    w[i] = s[i];
    ++i;
  }
  return i;
}

// UTF-8 to UTF-16 into |out| (room for |n| units is enough). NUL becomes
// U+FFFD so that no character of the text can look like its end. Returns
// the units written.
size_t ConvertUtf8(const unsigned char* s, size_t n, char16_t* out) {
  char16_t* w = out;
  size_t i = 0;
  while (i < n) {
    size_t run = WidenAsciiRun(s + i, n - i, w);
    i += run;
    w += run;
    if (i >= n) break;
    unsigned char b = s[i];
    if (b == 0) {
      *w++ = kReplacement;
      ++i;
      continue;
    }
    char32_t c;
    i += DecodeSequence(s + i, n - i, &c);
    if (c >= 0x10000) {
      c -= 0x10000;
      *w++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *w++ = static_cast<char16_t>(c);
    }
  }
  return w - out;
}

// The offset of the first |a| or |b| in [p, end), or end - p. Eight
// characters at a time with SSE2.
size_t FindEither(const char16_t* p, const char16_t* end, char16_t a, char16_t b) {
  const char16_t* r = p;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  while (end - r >= 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, va), _mm_cmpeq_epi16(units, vb)));
    if (mask) return (r - p) + (__builtin_ctz(mask) >> 1);
    r += 8;
  }
#endif
  while (r < end && *r != a && *r != b) ++r;
  return r - p;
}

XmlResult Failure(std::u16string_view message, std::u16string_view position) {
  XmlResult result;
  result.ok = false;
  result.message.assign(message.substr(0, kXmlMaxMessageLength));
  result.position.assign(position.substr(0, kXmlMaxPositionLength));
  return result;
}

// Closes a file descriptor on every path.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

// The single pass over the UTF-16 text. Kept as one class with a flat loop
// (no recursion) so that deep nesting cannot exhaust the stack.
class XmlParser {
 public:
  XmlParser(XmlDocument& doc, char16_t* text, size_t length)
      : doc_(doc), p_(text), end_(text + length) {}

  XmlResult Run();

 private:
  using Element = XmlDocument::Element;

  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }
  std::u16string_view ReadName() {
    char16_t* start = p_;
    while (p_ < end_ && IsNameChar(*p_)) ++p_;
    return std::u16string_view(start, p_ - start);
  }
  XmlResult Fail(std::u16string_view message) const {
    return Failure(message, std::u16string_view(p_, end_ - p_));
  }

  bool SkipMarkup();
  std::u16string_view ReadValue(bool* closed);
  std::u16string_view ReadCharData();
  uint32_t AddElement(std::u16string_view name);
  bool ReadAttributes(uint32_t element, XmlResult* error);
  bool ReadEndTag(XmlResult* error);

  XmlDocument& doc_;
  char16_t* p_;
  char16_t* end_;
  uint32_t current_ = 0;  // the element whose content is being read
  int depth_ = 0;         // 0 = top level, 1 = root content, 2 = child of root
};

// "<!" runs to the first "-" followed by ">"; "<?" to the next "?>". An
// unterminated one runs to the end of the text. |p_| stands on "!" or "?".
bool XmlParser::SkipMarkup() {
  char16_t mark = *p_ == u'!' ? u'-' : u'?';
  ++p_;
  while (p_ < end_) {
    if (*p_ == mark && p_ + 1 < end_ && p_[1] == u'>') {
      p_ += 2;
      return true;
    }
    ++p_;
  }
  return false;
}

// Decodes the five entities in place (the write position never passes the
// read position, so the text ahead stays as it was).
static char16_t* DecodeEntity(char16_t* r, char16_t* end, char16_t* out_char) {
  size_t left = end - r;
  auto match = [&](std::u16string_view name) {
    return left >= name.size() && std::u16string_view(r, name.size()) == name;
  };
  if (match(u"&amp;")) return *out_char = u'&', r + 5;
  if (match(u"&lt;")) return *out_char = u'<', r + 4;
  if (match(u"&gt;")) return *out_char = u'>', r + 4;
  if (match(u"&quot;")) return *out_char = u'"', r + 6;
  if (match(u"&apos;")) return *out_char = u'\'', r + 6;
  return *out_char = u'&', r + 1;
}

// |p_| stands after the opening quote. On success |p_| ends after the
// closing quote.
std::u16string_view XmlParser::ReadValue(bool* closed) {
  char16_t* start = p_;
  char16_t* r = p_ + FindEither(p_, end_, u'"', u'&');
  char16_t* w = r;
  while (r < end_ && *r != u'"') {
    if (*r == u'&') {
      r = DecodeEntity(r, end_, w++);
    } else {
      *w++ = *r++;
    }
  }
  *closed = r < end_;
  p_ = *closed ? r + 1 : r;
  return std::u16string_view(start, w - start);
}

// Character data right after a start tag, up to the next "<".
std::u16string_view XmlParser::ReadCharData() {
  char16_t* start = p_;
  char16_t* r = p_ + FindEither(p_, end_, u'<', u'&');
  char16_t* w = r;
  while (r < end_ && *r != u'<') {
    if (*r == u'&') {
      r = DecodeEntity(r, end_, w++);
    } else {
      *w++ = *r++;
    }
  }
  p_ = r;
  return std::u16string_view(start, w - start);
}

uint32_t XmlParser::AddElement(std::u16string_view name) {
  auto& elements = doc_.elements_;
  uint32_t index = static_cast<uint32_t>(elements.size());
  Element e;
  e.name = name;
  e.parent = current_;
  e.first_attribute = static_cast<uint32_t>(doc_.attributes_.size());
  elements.push_back(e);
  Element& parent = elements[current_];
  if (parent.last_child) {
    elements[parent.last_child].next_sibling = index;
  } else {
    parent.first_child = index;
  }
  parent.last_child = index;
  return index;
}

// Attributes while a name begins; only the first kXmlMaxAttributes are kept.
bool XmlParser::ReadAttributes(uint32_t element, XmlResult* error) {
  uint32_t count = 0;
  while (true) {
    SkipSpace();
    if (p_ >= end_ || !IsNameChar(*p_)) break;
    std::u16string_view name = ReadName();
    SkipSpace();
    if (p_ >= end_ || *p_ != u'=') return *error = Fail(kXmlErrorAttributes), false;
    ++p_;
    SkipSpace();
    if (p_ >= end_ || *p_ != u'"') return *error = Fail(kXmlExpectedAttributeValue), false;
    ++p_;
    bool closed = false;
    std::u16string_view value = ReadValue(&closed);
    if (!closed) return *error = Fail(kXmlErrorAttributeString), false;
    if (count < kXmlMaxAttributes) {
      doc_.attributes_.push_back(XmlAttribute{name, value});
      ++count;
    }
  }
  doc_.elements_[element].attribute_count = count;
  return true;
}

// |p_| stands on "</".
bool XmlParser::ReadEndTag(XmlResult* error) {
  p_ += 2;
  SkipSpace();
  char16_t* name_start = p_;
  std::u16string_view name = ReadName();
  if (current_ == 0 || name != doc_.elements_[current_].name) {
    p_ = name_start;
    return *error = Fail(kXmlUnmatchedClosingTag), false;
  }
  SkipSpace();
  if (p_ >= end_ || *p_ != u'>') return *error = Fail(kXmlUnmatchedClosingTag), false;
  ++p_;
  current_ = doc_.elements_[current_].parent;
  --depth_;
  return true;
}

// The main loop: at the top of each turn the reader is in the content of
// |current_|, where an element, markup or an end tag may begin. Long by
// design; splitting it further would cost a call per item.
XmlResult XmlParser::Run() {
  doc_.elements_.emplace_back();  // the document
  XmlResult error;
  while (true) {
    SkipSpace();
    if (p_ >= end_) {
      if (depth_ <= 2) return XmlResult{};
      return Fail(kXmlExpectedEndTagStart);
    }
    if (*p_ != u'<') return Fail(kXmlExpectedStartTag);
    if (p_ + 1 < end_ && p_[1] == u'/') {
      if (!ReadEndTag(&error)) return error;
      continue;
    }
    ++p_;
    SkipSpace();
    if (p_ < end_ && (*p_ == u'!' || *p_ == u'?')) {
      SkipMarkup();
      continue;
    }
    std::u16string_view name = ReadName();
    if (p_ >= end_) return Fail(kXmlErrorElementName);
    uint32_t element = AddElement(name);
    if (!ReadAttributes(element, &error)) return error;
    if (p_ + 1 < end_ && p_[0] == u'/' && p_[1] == u'>') {
      p_ += 2;
      continue;
    }
    if (p_ >= end_ || *p_ != u'>') return Fail(kXmlExpectedStartTagClosing);
    ++p_;
    doc_.elements_[element].text = ReadCharData();
    current_ = element;
    ++depth_;
  }
}

// --- XmlNode ---

std::u16string_view XmlNode::Name() const {
  return doc_ ? doc_->elements_[index_].name : std::u16string_view();
}

std::u16string_view XmlNode::Text() const {
  return doc_ ? doc_->elements_[index_].text : std::u16string_view();
}

std::span<const XmlAttribute> XmlNode::Attributes() const {
  if (!doc_) return {};
  const auto& e = doc_->elements_[index_];
  return std::span<const XmlAttribute>(doc_->attributes_.data() + e.first_attribute, e.attribute_count);
}

const XmlAttribute* XmlNode::FindAttribute(std::u16string_view name) const {
  for (const XmlAttribute& a : Attributes()) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

std::u16string_view XmlNode::AttributeValue(std::u16string_view name) const {
  const XmlAttribute* a = FindAttribute(name);
  return a ? a->value : std::u16string_view();
}

XmlNode XmlNode::Parent() const {
  if (!doc_ || doc_->elements_[index_].parent == 0) return {};
  return XmlNode(doc_, doc_->elements_[index_].parent);
}

XmlNode XmlNode::FirstChild() const {
  if (!doc_ || doc_->elements_[index_].first_child == 0) return {};
  return XmlNode(doc_, doc_->elements_[index_].first_child);
}

XmlNode XmlNode::NextSibling() const {
  if (!doc_ || doc_->elements_[index_].next_sibling == 0) return {};
  return XmlNode(doc_, doc_->elements_[index_].next_sibling);
}

// --- XmlDocument ---

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() {
  Reset();
}
XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : text_(std::move(other.text_)),
      text_capacity_(std::exchange(other.text_capacity_, 0)),
      elements_(std::move(other.elements_)),
      attributes_(std::move(other.attributes_)),
      result_(std::move(other.result_)) {}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
  if (this != &other) {
    Reset();
    text_ = std::move(other.text_);
    text_capacity_ = std::exchange(other.text_capacity_, 0);
    elements_ = std::move(other.elements_);
    attributes_ = std::move(other.attributes_);
    result_ = std::move(other.result_);
  }
  return *this;
}

namespace {
thread_local bool t_spare_gone = false;
}  // namespace

// Storage of the largest document released on this thread, up to a bound.
struct XmlDocument::SpareStorage {
  ~SpareStorage() { t_spare_gone = true; }
  std::unique_ptr<char16_t[]> text;
  size_t text_capacity = 0;
  std::vector<Element> elements;
  std::vector<XmlAttribute> attributes;
};

namespace {
constexpr size_t kMaxSpareTextUnits = size_t{4} << 20;
constexpr size_t kMaxSpareElements = size_t{1} << 16;
constexpr size_t kMaxSpareAttributes = size_t{1} << 17;
}  // namespace

XmlDocument::SpareStorage* XmlDocument::Spare() {
  if (t_spare_gone) return nullptr;
  thread_local SpareStorage spare;
  return &spare;
}

void XmlDocument::Reset() {
  SpareStorage* spare_set = Spare();
  if (!spare_set) {
    text_.reset();
    text_capacity_ = 0;
    elements_ = {};
    attributes_ = {};
    return;
  }
  SpareStorage& spare = *spare_set;
  if (text_ && text_capacity_ <= kMaxSpareTextUnits && text_capacity_ > spare.text_capacity) {
    spare.text = std::move(text_);
    spare.text_capacity = text_capacity_;
  }
  if (elements_.capacity() <= kMaxSpareElements && elements_.capacity() > spare.elements.capacity()) {
    spare.elements = std::move(elements_);
  }
  if (attributes_.capacity() <= kMaxSpareAttributes && attributes_.capacity() > spare.attributes.capacity()) {
    spare.attributes = std::move(attributes_);
  }
  text_.reset();
  text_capacity_ = 0;
  elements_.clear();
  attributes_.clear();
}

void XmlDocument::AllocateText(size_t units) {
  SpareStorage* spare_set = Spare();
  if (!spare_set) {
    text_ = std::make_unique_for_overwrite<char16_t[]>(units);
    text_capacity_ = units;
    return;
  }
  SpareStorage& spare = *spare_set;
  if (spare.text && spare.text_capacity >= units) {
    text_ = std::move(spare.text);
    text_capacity_ = std::exchange(spare.text_capacity, 0);
  } else {
    text_ = std::make_unique_for_overwrite<char16_t[]>(units);
    text_capacity_ = units;
  }
  elements_ = std::move(spare.elements);
  attributes_ = std::move(spare.attributes);
  spare.elements = {};
  spare.attributes = {};
  elements_.clear();
  attributes_.clear();
}

XmlResult XmlDocument::LoadFile(const std::string& path) {
  Reset();
  FileCloser file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return result_ = Failure(kXmlErrorOpening, {});
  }
  if (st.st_size == 0) return result_ = Failure(kXmlErrorEmpty, {});
  if (static_cast<uint64_t>(st.st_size) > kXmlMaxFileSize) return result_ = Failure(kXmlErrorTooLarge, {});
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = read(file.fd, data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < data.size()) return result_ = Failure(kXmlErrorReading, {});
  return LoadUtf8(data);
}

XmlResult XmlDocument::LoadFile(std::u16string_view path) {
  return LoadFile(platform::ToUtf8(path));
}

XmlResult XmlDocument::LoadUtf8(std::string_view text) {
  Reset();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  AllocateText(text.size() + 1);
  size_t length = ConvertUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), text_.get());
  return Parse(length);
}

XmlResult XmlDocument::LoadUtf16(std::u16string_view text) {
  Reset();
  AllocateText(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) text_[i] = text[i] ? text[i] : kReplacement;
  return Parse(text.size());
}

XmlResult XmlDocument::Parse(size_t length) {
  text_[length] = 0;
  elements_.reserve(length / 128 + 16);
  attributes_.reserve(length / 40 + 16);
  XmlParser parser(*this, text_.get(), length);
  result_ = parser.Run();
  if (!result_.ok) {
    elements_.clear();
    attributes_.clear();
  }
  return result_;
}

XmlNode XmlDocument::Root() const {
  if (elements_.empty() || elements_[0].first_child == 0) return {};
  return XmlNode(this, elements_[0].first_child);
}

size_t XmlDocument::ElementCount() const {
  return elements_.empty() ? 0 : elements_.size() - 1;
}

}  // namespace ui
