#include "engine/flash/SwfFontNames.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/webkit/GObjectPtr.h"
#include "engine/flash/ScriptFontNames.h"

namespace engine {
namespace {

constexpr size_t kHeaderSize = 8;  // signature, version, uncompressed length
// A movie claiming more than this is damaged or hostile; the emulator gets
// its bytes untouched.
constexpr uint32_t kLongestMovie = 64u << 20;
constexpr unsigned kDefineFont2 = 48;
constexpr unsigned kDefineFont3 = 75;
constexpr unsigned kDefineSprite = 39;

uint32_t ReadU32(std::string_view data, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

unsigned ReadU16(std::string_view data, size_t at) {
  return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
}

void AppendU16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8 & 0xff);
}

void AppendU32(std::string& out, uint32_t value) {
  AppendU16(out, value & 0xffff);
  AppendU16(out, value >> 16);
}

void PutU32(std::string& out, size_t at, uint32_t value) {
  std::string bytes;
  AppendU32(bytes, value);
  out.replace(at, 4, bytes);
}

// The zlib stream after a CWS header, up to |limit| bytes of it. The buffer
// grows with what comes out, not with what the header claims.
std::optional<std::string> Inflate(std::string_view compressed, size_t limit) {
  auto converter = GObjectPtr<GZlibDecompressor>::Adopt(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB));
  std::string out;
  char chunk[64 * 1024];
  size_t read = 0;
  while (out.size() < limit) {
    gsize in_step = 0, out_step = 0;
    GError* error = nullptr;
    GConverterResult result = g_converter_convert(G_CONVERTER(converter.get()), compressed.data() + read,
                                                  compressed.size() - read, chunk, std::min(sizeof chunk, limit - out.size()),
                                                  G_CONVERTER_INPUT_AT_END, &in_step, &out_step, &error);
    if (result == G_CONVERTER_ERROR) {
      g_error_free(error);
      return std::nullopt;
    }
    read += in_step;
    out.append(chunk, out_step);
    if (result == G_CONVERTER_FINISHED) break;
  }
  return out;
}

// The movie's uncompressed body (what follows the 8-byte header), in
// |inflated| when it had to be decompressed.
std::optional<std::string_view> BodyOf(std::string_view swf, std::string* inflated) {
  if (swf.size() < kHeaderSize) return std::nullopt;
  uint32_t length = ReadU32(swf, 4);
  if (length < kHeaderSize || length > kLongestMovie) return std::nullopt;
  std::string_view signature = swf.substr(0, 3);
  if (signature == "FWS") return swf.substr(kHeaderSize);
  if (signature != "CWS") return std::nullopt;  // "ZWS" (LZMA) and anything else
  std::optional<std::string> body = Inflate(swf.substr(kHeaderSize), length - kHeaderSize);
  if (!body) return std::nullopt;
  *inflated = std::move(*body);
  return std::string_view(*inflated);
}

// Where the tags start: after the stage rectangle, frame rate and count.
std::optional<size_t> FirstTag(std::string_view body) {
  if (body.empty()) return std::nullopt;
  unsigned bits = static_cast<unsigned char>(body[0]) >> 3;
  size_t at = (5 + 4 * bits + 7) / 8 + 4;
  if (at > body.size()) return std::nullopt;
  return at;
}

// A glyph-less DefineFont2/3 body with its generic name replaced; nothing
// for any other font.
std::optional<std::string> RenamedFont(std::string_view font) {
  constexpr size_t kNameLength = 4;  // after id, flags and language
  if (font.size() <= kNameLength) return std::nullopt;
  size_t name_size = static_cast<unsigned char>(font[kNameLength]);
  size_t after_name = kNameLength + 1 + name_size;
  if (after_name + 2 > font.size() || ReadU16(font, after_name) != 0) return std::nullopt;
  std::string_view face = SwfFontNames::FaceFor(font.substr(kNameLength + 1, name_size));
  if (face.empty()) return std::nullopt;
  std::string renamed(font.substr(0, kNameLength));
  renamed += static_cast<char>(face.size());
  renamed += face;
  renamed += font.substr(after_name);
  return renamed;
}

// A tag's place in a movie's body.
struct TagAt {
  unsigned code;
  size_t header, length;  // the body starts |header| bytes in
};

// The tag at |at|, which must end by |end|; nothing when it does not.
std::optional<TagAt> ReadTag(std::string_view body, size_t at, size_t end) {
  if (at + 2 > end) return std::nullopt;
  TagAt tag{ReadU16(body, at) >> 6, 2, ReadU16(body, at) & 0x3fu};
  if (tag.length == 0x3f) {
    if (at + 6 > end) return std::nullopt;
    tag.header = 6;
    tag.length = ReadU32(body, at + 2);
  }
  if (tag.length > end - at - tag.header) return std::nullopt;
  return tag;
}

// Renames the generic fonts the scripts and texts of the tags from |at| to
// |end| name, sprites' own tags included, in place; true when any changed.
bool RenameInScripts(std::string& body, size_t at, size_t end, int depth = 0) {
  bool changed = false;
  while (std::optional<TagAt> tag = ReadTag(body, at, end)) {
    size_t content = at + tag->header;
    if (tag->code == kDefineSprite && depth == 0 && tag->length >= 4) {
      changed |= RenameInScripts(body, content + 4, content + tag->length, depth + 1);
    } else {
      std::string part = body.substr(content, tag->length);
      if (ScriptFontNames::RenameInTag(tag->code, part)) {
        body.replace(content, tag->length, part);
        changed = true;
      }
    }
    at = content + tag->length;
    if (tag->code == 0) break;  // End
  }
  return changed;
}

}  // namespace

std::string_view SwfFontNames::FaceFor(std::string_view name) {
  while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
  if (name == "_sans") return "Arial";
  if (name == "_serif") return "Times New Roman";
  if (name == "_typewriter") return "Courier New";
  return {};
}

std::optional<std::string> SwfFontNames::Rewrite(std::string_view swf) {
  std::string inflated;
  std::optional<std::string_view> read = BodyOf(swf, &inflated);
  if (!read) return std::nullopt;
  std::optional<size_t> first = FirstTag(*read);
  if (!first) return std::nullopt;
  std::string body(*read);
  bool scripts = RenameInScripts(body, *first, body.size());
  struct Renamed {
    size_t at, size;  // the old tag, header included
    std::string tag;  // the new one
  };
  std::vector<Renamed> renamed;
  size_t at = *first;
  while (at < body.size()) {
    std::optional<TagAt> tag = ReadTag(body, at, body.size());
    if (!tag) {
      if (at + 2 > body.size()) break;
      return std::nullopt;
    }
    std::optional<std::string> font;
    if (tag->code == kDefineFont2 || tag->code == kDefineFont3)
      font = RenamedFont(std::string_view(body).substr(at + tag->header, tag->length));
    if (font) {
      std::string header;
      AppendU16(header, tag->code << 6 | 0x3f);
      AppendU32(header, static_cast<uint32_t>(font->size()));
      renamed.push_back({at, tag->header + tag->length, header + *font});
    }
    at += tag->header + tag->length;
    if (tag->code == 0) break;  // End
  }
  if (renamed.empty() && !scripts) return std::nullopt;
  std::string out(swf.substr(0, kHeaderSize));
  out[0] = 'F';
  size_t copied = 0;
  for (const Renamed& font : renamed) {
    out += body.substr(copied, font.at - copied);
    out += font.tag;
    copied = font.at + font.size;
  }
  out += body.substr(copied);
  PutU32(out, 4, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace engine
