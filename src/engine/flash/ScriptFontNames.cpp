#include "engine/flash/ScriptFontNames.h"

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr unsigned kDoAction = 12;
constexpr unsigned kDefineButton2 = 34;
constexpr unsigned kDefineEditText = 37;
constexpr unsigned kDoInitAction = 59;
constexpr unsigned kDoAbcPlain = 72;
constexpr unsigned kDoAbc = 82;

// AVM1 actions whose strings may hold a font name.
constexpr unsigned char kConstantPool = 0x88;
constexpr unsigned char kPush = 0x96;

// Generic names and the faces that stand for them, each as long as its name:
// the plug-in drew "_sans" and "_typewriter" with Arial and Courier New, and
// "_serif" with Times New Roman, whose Chinese came from SimSun on the
// Chinese Windows these games were made for.
struct Generic {
  std::string_view name, face;
};
constexpr Generic kGenerics[] = {{"_sans", "Arial"}, {"_serif", "SimSun"}, {"_typewriter", "Courier New"}};
static_assert(kGenerics[0].name.size() == kGenerics[0].face.size() &&
              kGenerics[1].name.size() == kGenerics[1].face.size() &&
              kGenerics[2].name.size() == kGenerics[2].face.size());

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A cursor over |body| from |at| to |end| that never reads past |end|.
struct Cursor {
  std::string& body;
  size_t at, end;

  bool Has(size_t count) const { return at <= end && count <= end - at; }
  unsigned U8() { return Has(1) ? static_cast<unsigned char>(body[at++]) : (at = end + 1, 0); }
  unsigned U16() {
    unsigned low = U8();
    return low | U8() << 8;
  }
  bool Skip(size_t count) {
    if (!Has(count)) return false;
    at += count;
    return true;
  }
  // An AVM2 variable-length integer (u30, u32 and s32 share the encoding).
  uint32_t Var() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      unsigned byte = U8();
      value |= static_cast<uint32_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) break;
    }
    return value;
  }
  // A NUL-terminated string: renames in it (with |changed|) and steps past
  // it. False when it does not end inside the cursor's range.
  bool String(bool* changed = nullptr) {
    const void* nul = Has(1) ? std::memchr(body.data() + at, '\0', end - at) : nullptr;
    if (!nul) return false;
    size_t size = static_cast<const char*>(nul) - (body.data() + at);
    if (changed) *changed |= ScriptFontNames::RenameInText(body.data() + at, size);
    at += size + 1;
    return true;
  }
  bool ok() const { return at <= end; }
};

bool RenameInPool(Cursor c, bool* changed) {
  for (unsigned count = c.U16(); count > 0 && c.ok(); --count)
    if (!c.String(changed)) return false;
  return c.ok();
}

bool RenameInPush(Cursor c, bool* changed) {
  // The size of each pushed type after its type byte; strings (0) vary.
  static constexpr int kSizes[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2};
  while (c.at < c.end) {
    unsigned type = c.U8();
    if (type >= sizeof kSizes / sizeof kSizes[0]) return false;
    if (type == 0 ? !c.String(changed) : !c.Skip(kSizes[type])) return false;
  }
  return true;
}

// A list of AVM1 actions. Function bodies follow their definitions inline,
// so one pass reaches them too.
void RenameInActions(Cursor c, bool* changed) {
  while (c.at < c.end) {
    unsigned code = c.U8();
    if (code < 0x80) continue;
    size_t length = c.U16();
    if (!c.Has(length)) return;
    Cursor data{c.body, c.at, c.at + length};
    if (code == kConstantPool && !RenameInPool(data, changed)) return;
    if (code == kPush && !RenameInPush(data, changed)) return;
    c.at += length;
  }
}

// DefineButton2: each condition's actions after the button's records.
void RenameInButton(Cursor c, bool* changed) {
  if (!c.Skip(3)) return;
  size_t offset = c.U16();
  if (offset == 0 || !c.Skip(offset - 2)) return;
  while (c.Has(4)) {
    size_t start = c.at, size = c.U16();
    c.Skip(2);
    size_t end = size == 0 ? c.end : start + size;
    if (end > c.end || end < c.at) return;
    RenameInActions(Cursor{c.body, c.at, end}, changed);
    if (size == 0) return;
    c.at = end;
  }
}

// The string constants of an ABC file; its other constants are skipped.
void RenameInAbc(Cursor c, bool* changed) {
  c.Skip(4);  // minor and major version
  // Signed, then unsigned integers, each of variable length; every pool
  // counts one entry more than it holds.
  for (int pool = 0; pool < 2; ++pool)
    for (uint32_t count = c.Var(); count > 1 && c.ok(); --count) c.Var();
  uint32_t doubles = c.Var();
  if (doubles > 1 && !c.Skip(size_t{8} * (doubles - 1))) return;
  for (uint32_t count = c.Var(); count > 1 && c.ok(); --count) {
    size_t size = c.Var();
    if (!c.Has(size)) return;
    *changed |= ScriptFontNames::RenameInText(c.body.data() + c.at, size);
    c.at += size;
  }
}

// DefineEditText: the initial text of an HTML field.
void RenameInEditText(Cursor c, bool* changed) {
  if (!c.Skip(2) || !c.Has(1)) return;
  unsigned bits = static_cast<unsigned char>(c.body[c.at]) >> 3;
  if (!c.Skip((5 + 4 * bits + 7) / 8)) return;
  unsigned first = c.U8(), second = c.U8();
  bool has_text = first & 0x80, has_colour = first & 0x04, has_length = first & 0x02, has_font = first & 0x01;
  bool has_class = second & 0x80, has_layout = second & 0x20, html = second & 0x02;
  if (!has_text || !html) return;
  if (has_font) c.Skip(2);
  if (has_class && !c.String()) return;
  if (has_font) c.Skip(2);
  if (has_colour) c.Skip(4);
  if (has_length) c.Skip(2);
  if (has_layout) c.Skip(9);
  if (c.String()) c.String(changed);  // the variable's name, then the text
}

}  // namespace

std::string_view ScriptFontNames::FaceFor(std::string_view name) {
  for (const Generic& generic : kGenerics)
    if (name == generic.name) return generic.face;
  return {};
}

bool ScriptFontNames::RenameInText(char* text, size_t size) {
  bool changed = false;
  for (size_t at = 0; at < size; ++at) {
    if (text[at] != '_' || (at > 0 && IsNameChar(text[at - 1]))) continue;
    for (const Generic& generic : kGenerics) {
      size_t after = at + generic.name.size();
      if (after > size || std::string_view(text + at, generic.name.size()) != generic.name) continue;
      if (after < size && IsNameChar(text[after])) continue;
      std::memcpy(text + at, generic.face.data(), generic.face.size());
      changed = true;
      at = after - 1;
      break;
    }
  }
  return changed;
}

bool ScriptFontNames::RenameInTag(unsigned code, std::string& body) {
  bool changed = false;
  Cursor all{body, 0, body.size()};
  switch (code) {
    case kDoAction:
      RenameInActions(all, &changed);
      break;
    case kDoInitAction:
      if (all.Skip(2)) RenameInActions(all, &changed);
      break;
    case kDefineButton2:
      RenameInButton(all, &changed);
      break;
    case kDoAbcPlain:
      RenameInAbc(all, &changed);
      break;
    case kDoAbc:
      if (all.Skip(4) && all.String()) RenameInAbc(all, &changed);  // flags, name
      break;
    case kDefineEditText:
      RenameInEditText(all, &changed);
      break;
    default:
      break;
  }
  return changed;
}

}  // namespace engine
