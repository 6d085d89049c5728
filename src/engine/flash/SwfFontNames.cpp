#include "engine/flash/SwfFontNames.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/GObjectPtr.h"

namespace engine {
namespace {

constexpr size_t kHeaderSize = 8;  // signature, version, uncompressed length
// A movie claiming more than this is damaged or hostile; the emulator gets
// its bytes untouched.
constexpr uint32_t kLongestMovie = 64u << 20;
constexpr unsigned kDefineFont2 = 48;
constexpr unsigned kDefineFont3 = 75;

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
  std::optional<std::string_view> body = BodyOf(swf, &inflated);
  if (!body) return std::nullopt;
  std::optional<size_t> first = FirstTag(*body);
  if (!first) return std::nullopt;
  struct Renamed {
    size_t at, size;  // the old tag, header included
    std::string tag;  // the new one
  };
  std::vector<Renamed> renamed;
  size_t at = *first;
  while (at + 2 <= body->size()) {
    unsigned code = ReadU16(*body, at) >> 6;
    size_t header = 2, length = ReadU16(*body, at) & 0x3f;
    if (length == 0x3f) {
      if (at + 6 > body->size()) return std::nullopt;
      header = 6;
      length = ReadU32(*body, at + 2);
    }
    if (length > body->size() - at - header) return std::nullopt;
    std::optional<std::string> font;
    if (code == kDefineFont2 || code == kDefineFont3) font = RenamedFont(body->substr(at + header, length));
    if (font) {
      std::string tag;
      AppendU16(tag, code << 6 | 0x3f);
      AppendU32(tag, static_cast<uint32_t>(font->size()));
      renamed.push_back({at, header + length, tag + *font});
    }
    at += header + length;
    if (code == 0) break;  // End
  }
  if (renamed.empty()) return std::nullopt;
  std::string out(swf.substr(0, kHeaderSize));
  out[0] = 'F';
  size_t copied = 0;
  for (const Renamed& font : renamed) {
    out += body->substr(copied, font.at - copied);
    out += font.tag;
    copied = font.at + font.size;
  }
  out += body->substr(copied);
  PutU32(out, 4, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace engine
